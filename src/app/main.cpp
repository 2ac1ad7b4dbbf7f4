/*
 * Starts the program and passes run_program's result on as the exit code.
 */
#include "app/program.h"

int main()
{
    return app::run_program();
}
