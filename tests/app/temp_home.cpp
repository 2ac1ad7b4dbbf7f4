/*
 * Gives a test program a throwaway home directory and a few small file helpers. A file-scope
 * object creates the directory, points HOME and XDG_DATA_HOME into it and changes the working
 * directory during static initialization; its destructor deletes the tree at normal exit.
 * fresh_folder hands out subfolders of that same root.
 */
#include "app/temp_home.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace app_test {
namespace {
    struct Home {
        std::filesystem::path root;
        Home()
        {
            std::string pattern
                = (std::filesystem::temp_directory_path() / "tarnwick-app-test-XXXXXX").string();
            // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
            // string.
            root = ::mkdtemp(pattern.data());
            std::filesystem::create_directories(root / "data");
            ::setenv("HOME", root.c_str(), 1);
            ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
            // The program runs from the folder of its shipped data (translations, pieces).
            std::filesystem::current_path(std::filesystem::path(TNK_SOURCE_DIR) / "data");
        }
        ~Home()
        {
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }
    };
    // Set up before main, so that any first use of the application-data folder lands here.
    const Home home;
}

std::filesystem::path temp_home()
{
    return home.root;
}

std::filesystem::path fresh_folder(const std::string& name)
{
    // The running number keeps folders apart when a name is used twice.
    static int counter = 0;
    auto folder = home.root / "work" / (name + "-" + std::to_string(++counter));
    std::filesystem::create_directories(folder);
    return folder;
}

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}
}
