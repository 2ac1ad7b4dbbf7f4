// A private home and data folder for each test program, so that no test reads or writes the
// user's own settings.
#pragma once

#include <filesystem>
#include <string>

namespace app_test {
// A fresh folder under the test program's private home; removed with the whole home at exit.
std::filesystem::path fresh_folder(const std::string& name);
std::filesystem::path temp_home();
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);
}
