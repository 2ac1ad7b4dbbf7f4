// The program as a new user starts it: the real executable, or this test program running the
// program's loop, as a child process with its own home, under SDL's offscreen video driver.
#include <SDL.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <gtest/gtest.h>
#include "app/program.h"
#include "app/settings.h"
#include "app/update.h"
#include "model/state.h"

namespace {
namespace fs = std::filesystem;

std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct Child {
    pid_t pid = -1;
    fs::path stderr_file;
};

// Starts `program` with `arguments` in `folder` with only the environment given.
Child start(const fs::path& program, const std::vector<std::string>& arguments,
    const std::vector<std::string>& environment, const fs::path& folder,
    const fs::path& stderr_file)
{
    std::vector<char*> argv { const_cast<char*>(program.c_str()) };
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        int err = ::open(stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int out = ::open("/dev/null", O_WRONLY);
        ::dup2(err, 2);
        ::dup2(out, 1);
        if (::chdir(folder.c_str()) != 0)
            ::_exit(126);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    return { pid, stderr_file };
}

int wait_for(const Child& child)
{
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

// True once the process catches SIGTERM, which SDL arranges when its video system starts: a
// SIGTERM then becomes the window's close request instead of ending the process.
bool catches_sigterm(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

bool running(pid_t pid)
{
    return ::waitpid(pid, nullptr, WNOHANG) == 0;
}

struct Startup : testing::Test {
    fs::path home;
    fs::path data_folder = fs::path(TNK_SOURCE_DIR) / "data";

    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tarnwick-start-XXXXXX").string();
        home = ::mkdtemp(pattern.data());
        fs::create_directories(home / "data");
    }
    void TearDown() override { fs::remove_all(home); }

    fs::path settings_file() const { return home / "data" / "Tarnwick" / "settings.json"; }

    std::vector<std::string> environment(const std::string& video) const
    {
        return { "HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string(),
            "SDL_VIDEODRIVER=" + video, "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin" };
    }

    fs::path program() const { return fs::path(TNK_BINARY_DIR) / "src" / "app" / "tarnwick"; }

    // Runs the program until its window is up, asks it to close as the window system would,
    // and gives its exit code.
    int run_and_close()
    {
        Child child = start(program(), {}, environment("offscreen"), data_folder, home / "stderr");
        for (int i = 0; i < 3000 && running(child.pid) && !catches_sigterm(child.pid); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::kill(child.pid, SIGTERM);
        return wait_for(child);
    }

    // Runs the window probe below in a child of this test program and gives what it saw.
    std::string probe()
    {
        auto out = home / "probe";
        auto env = environment("offscreen");
        env.push_back("TNK_PROBE_OUT=" + out.string());
        Child child = start(fs::read_symlink("/proc/self/exe"),
            { "--gtest_also_run_disabled_tests", "--gtest_filter=Startup.DISABLED_WindowProbe" },
            env, data_folder, home / "probe-stderr");
        EXPECT_EQ(wait_for(child), 0) << read_text(home / "probe-stderr");
        return read_text(out);
    }
};

TEST_F(Startup, NewUserGetsTheDefaultsAndTheDefaultWindow)
{
    EXPECT_EQ(probe(), "Tarnwick v3.1.0 1010x680 closed 0");
    auto file = app::read_settings_file(settings_file());
    ASSERT_EQ(file.state, app::SettingsFile::State::Read);
    EXPECT_EQ(file.settings.window_width, 1010.0f);
    EXPECT_EQ(file.settings.window_height, 680.0f);
    EXPECT_EQ(file.settings.puzzle_db_location,
        (home / "data" / "Tarnwick" / "lichess_db_puzzle.csv").string());
}

TEST_F(Startup, WindowOpensAtTheSavedSize)
{
    fs::create_directories(settings_file().parent_path());
    app::PellmoraConfig saved = app::default_settings();
    saved.window_width = 1200;
    saved.window_height = 800;
    std::ofstream(settings_file()) << app::settings_to_json(saved);
    EXPECT_EQ(probe(), "Tarnwick v3.1.0 1200x800 closed 0");
}

TEST_F(Startup, CloseRequestSavesTheWindowAndExitsWithZero)
{
    EXPECT_EQ(run_and_close(), 0) << read_text(home / "stderr");
    auto file = app::read_settings_file(settings_file());
    ASSERT_EQ(file.state, app::SettingsFile::State::Read);
    EXPECT_EQ(file.settings.window_width, 1010.0f);
    EXPECT_EQ(file.settings.window_height, 680.0f);
    EXPECT_FALSE(file.settings.maximized);
    EXPECT_EQ(read_text(settings_file()), app::settings_to_json(file.settings));
}

TEST_F(Startup, WindowThatCannotBeCreatedEndsWithOneErrorLine)
{
    Child child = start(program(), {}, environment("nonexistent"), data_folder, home / "stderr");
    EXPECT_EQ(wait_for(child), 1);
    auto text = read_text(home / "stderr");
    EXPECT_EQ(text.rfind("Error: ", 0), 0u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_EQ(text.back(), '\n');
}

// Run by the tests above in a child process: the program's own loop, with an update that looks
// at the real window once its identity arrives and then asks it to close.
TEST_F(Startup, DISABLED_WindowProbe)
{
    const char* out = std::getenv("TNK_PROBE_OUT");
    ASSERT_TRUE(out);
    std::string seen;
    int code = app::run_program([&](app::AppState& state, app::Message message) {
        if (auto* received = std::get_if<app::Message::WindowIdReceived>(&message.kind);
            received && received->id) {
            SDL_Window* window = SDL_GetWindowFromID(received->id->value);
            int width = 0, height = 0;
            SDL_GetWindowSize(window, &width, &height);
            seen = std::string(SDL_GetWindowTitle(window)) + " " + std::to_string(width) + "x"
                + std::to_string(height);
            SDL_Event quit {};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        return app::update(state, std::move(message));
    });
    std::ofstream(out) << seen << " closed " << code;
}
}
