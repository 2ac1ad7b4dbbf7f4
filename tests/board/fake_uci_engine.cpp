// A scripted UCI engine for the tests. Its behaviour is the part of its own name after the last
// '-' (the tests start it through links such as "engine-silent"); it logs every line it reads,
// after its pid, to the file named as itself plus ".log".
//   normal      answers the handshake; "go" gives three lines and a best move
//   slow        the same after 100 ms pauses, and "go" prints a line every 20 ms until "stop"
//   silent      answers the handshake and never prints again
//   early_exit  exits on "uci"
//   late_exit   exits on the first "go"
//   garbage     surrounds everything with malformed and overlong lines
//   no_quit     like normal, but stays alive after "quit"
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace {
std::mutex out_mutex;

void say(const std::string& line)
{
    std::lock_guard lock(out_mutex);
    std::cout << line << '\n' << std::flush;
}

void pause_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
}

int main(int, char** argv)
{
    const std::string self = argv[0];
    const std::string mode = self.substr(self.rfind('-') + 1);
    std::ofstream log(self + ".log", std::ios::trunc);
    log << getpid() << '\n' << std::flush;

    const bool slow = mode == "slow";
    std::atomic<bool> searching = false;
    std::thread ticker;
    auto end_search = [&] {
        if (ticker.joinable()) {
            searching = false;
            ticker.join();
        }
    };
    std::string line;
    while (std::getline(std::cin, line)) {
        log << line << '\n' << std::flush;
        if (mode == "garbage") {
            say("info score");
            say("info multipv 0 score cp 7 pv e2e4");
            say("\xff\xfe not text uciok?");
            say(std::string(20000, 'x'));
        }
        if (line == "uci") {
            if (mode == "early_exit")
                return 3;
            if (slow)
                pause_ms(100);
            say("id name Scripted");
            say("uciok");
        } else if (line == "isready") {
            if (slow)
                pause_ms(100);
            say("readyok");
        } else if (line.starts_with("go")) {
            if (mode == "late_exit")
                return 4;
            if (mode == "silent")
                continue;
            if (slow) {
                searching = true;
                ticker = std::thread([&] {
                    for (int depth = 1; searching; ++depth) {
                        say("info depth " + std::to_string(depth) + " multipv 1 score cp "
                            + std::to_string(depth) + " pv e2e4 e7e5");
                        pause_ms(20);
                    }
                    say("bestmove e2e4");
                });
                continue;
            }
            say("info depth 1 multipv 1 score cp 35 pv e2e4 e7e5");
            say("info depth 1 multipv 2 score cp 20 pv d2d4 d7d5");
            say("info depth 1 multipv 3 score mate 2 pv g1f3");
            say("bestmove e2e4 ponder e7e5");
        } else if (line == "stop") {
            end_search();
        } else if (line == "quit") {
            end_search();
            if (mode != "no_quit")
                return 0;
        }
    }
    end_search();
    if (mode == "no_quit")
        for (;;)
            pause_ms(1000);
    return 0;
}
