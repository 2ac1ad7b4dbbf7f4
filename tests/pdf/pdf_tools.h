// Runs the PDF tools of the system (qpdf, poppler's pdftotext and pdftoppm) on files the tests
// wrote, as child processes.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace pdf_tools {
struct ToolRun {
    int status = -1;
    std::string output; // standard output and standard error together
};

// The command is made of fixed words and names of files the test made.
inline ToolRun run_tool(const std::string& command)
{
    ToolRun result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    result.status = pclose(pipe);
    return result;
}

inline std::filesystem::path scratch_path(const std::string& name)
{
    auto path = std::filesystem::path(TNK_BINARY_DIR) / "pdf_test_files" / name;
    std::filesystem::create_directories(path.parent_path());
    return path;
}

inline std::filesystem::path save(const std::string& name, const std::string& bytes)
{
    auto path = scratch_path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

inline ToolRun qpdf_check(const std::filesystem::path& file)
{
    return run_tool("qpdf --check '" + file.string() + "'");
}

inline ToolRun pdf_text(const std::filesystem::path& file)
{
    return run_tool("pdftotext -layout '" + file.string() + "' -");
}

// Renders every page at a low resolution; true when each page gave an image.
inline ToolRun render_pages(const std::filesystem::path& file, const std::filesystem::path& stem)
{
    return run_tool("pdftoppm -r 20 -png '" + file.string() + "' '" + stem.string() + "'");
}
}
