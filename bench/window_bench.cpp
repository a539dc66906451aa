// The game in a window as a player runs it: `kerbside --script` driving level 1 on the real
// clock, offscreen (no display here), for a while; then the same on two cores only, and at
// quality high for comparison. It reads the frames drawn from the game's log and samples the
// process's memory every second, so it shows whether the frame rate holds and memory stays
// flat. Seconds per run: KERBSIDE_BENCH_WINDOW_SECONDS (default 60 for the first run, a
// quarter of that for the others).
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_table.h"

namespace {

// Level 1 driven down its lane and back to its start every 8 s: on the pedal, on the brake,
// a little steering, as long as the run lasts.
std::string drive_script(double seconds) {
    std::string s =
        "set field MainMenu.CurrentLevel 1\nset store car1 1\nset store cash 0\nload 2\n"
        "frames 30\n";
    for (double t = 0; t < seconds + 10; t += 8) {
        s += "key w down\nwait 1.5\nkey w up\nkey a down\nwait 0.5\nkey a up\n";
        s += "key s down\nwait 1\nkey s up\nkey w down\nwait 1\nkey w up\n";
        s += "key d down\nwait 0.5\nkey d up\nkey s down\nwait 1.5\nkey s up\nwait 1.5\n";
        s += "load 2\nframes 1\n";
    }
    return s;
}

long resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

struct WindowRun {
    bool ok = false;
    double seconds = 0;
    long frames = 0;
    double cpu_seconds = 0;
    std::vector<long> memory_kb;  // one sample a second
    double fps() const { return seconds > 0 ? static_cast<double>(frames) / seconds : 0; }
    // Growth of memory from the 10th second to the end.
    double growth() const {
        if (memory_kb.size() < 12 || memory_kb[10] <= 0) {
            return 0;
        }
        return static_cast<double>(memory_kb.back() - memory_kb[10]) /
               static_cast<double>(memory_kb[10]);
    }
};

WindowRun run_game(double seconds, const char* quality, int cores) {
    WindowRun result;
    const std::string dir = "/tmp/kerbside-window-bench-" + std::to_string(getpid());
    std::string command = "mkdir -p " + dir;
    if (std::system(command.c_str()) != 0) {
        return result;
    }
    const std::string script = dir + "/drive.script";
    std::ofstream(script) << drive_script(seconds);
    const std::string log = dir + "/run.log";
    char seconds_text[32];
    std::snprintf(seconds_text, sizeof seconds_text, "%.1f", seconds);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (cores > 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (int c = 0; c < cores; ++c) {
                CPU_SET(c, &set);
            }
            sched_setaffinity(0, sizeof set, &set);
        }
        // The child's messages go to its own log; without it they would land in the table.
        if (std::freopen(log.c_str(), "w", stderr) == nullptr) {
            _exit(127);
        }
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        execl(KERBSIDE_BINARY_PATH, "kerbside", "--script", script.c_str(), "--seconds",
              seconds_text, "--quality", quality, "--data-dir", dir.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        result.memory_kb.push_back(resident_kb(pid));
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::ifstream in(log);
    std::string line;
    double first_frame_ms = 0;
    while (std::getline(in, line)) {
        if (auto at = line.find("Stopped after "); at != std::string::npos) {
            result.frames = std::atol(line.c_str() + at + std::strlen("Stopped after "));
        }
        if (auto at = line.find("First frame drawn "); at != std::string::npos) {
            first_frame_ms = std::atof(line.c_str() + at + std::strlen("First frame drawn "));
        }
    }
    // The loop's own seconds, not the start-up's.
    result.seconds = seconds;
    (void)first_frame_ms;
    result.ok = result.frames > 0;
    return result;
}

void print(const char* what, const WindowRun& run) {
    std::printf("%s: %ld frames in %.1f s = %.2f frames a second; CPU %.1f ms a frame; memory",
                what, run.frames, run.seconds, run.fps(),
                run.frames > 0 ? run.cpu_seconds * 1e3 / static_cast<double>(run.frames) : 0.0);
    for (std::size_t i = 0; i < run.memory_kb.size(); i += 5) {
        std::printf(" %.0f", static_cast<double>(run.memory_kb[i]) / 1024.0);
    }
    std::printf(" MB (every 5 s); growth after 10 s %.1f %%\n", run.growth() * 100.0);
    std::fflush(stdout);
}

}  // namespace

int main() {
    double seconds = 60;
    if (const char* s = std::getenv("KERBSIDE_BENCH_WINDOW_SECONDS")) {
        seconds = std::max(12.0, std::atof(s));
    }
    const double shorter = std::max(12.0, seconds / 4);
    const WindowRun full = run_game(seconds, "auto", 0);
    print("level 1 driving, quality auto", full);
    const WindowRun two = run_game(shorter, "auto", 2);
    print("level 1 driving, quality auto, 2 cores", two);
    const WindowRun two_high = run_game(shorter, "high", 2);
    print("level 1 driving, quality high, 2 cores", two_high);
    if (full.ok) {
        char what[96];
        std::snprintf(what, sizeof what, "window frame rate, %.0f s of level 1 driving", seconds);
        kb::bench::table_row(what, full.fps(), "fps", "the target", 60, "60 +- 1 fps");
        kb::bench::table_row("memory growth of that run after its first 10 s",
                             full.growth() * 100.0, "%", "(no reference)", 0, "< 5 %");
    }
    if (two.ok && two_high.ok) {
        kb::bench::table_row("window frame rate on 2 cores, quality auto", two.fps(), "fps",
                             "quality high", two_high.fps(), "60 fps");
    }
    return 0;
}
