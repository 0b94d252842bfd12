// Start-up time and peak memory of kreisbahnen against a minimal Qt Widgets program.
//
// Both are watched from outside, on an X server of their own (run under Xvfb, DISPLAY set), so
// neither program needs a hook that could change what it does. The clock starts just before the
// program is spawned. This watcher sees the program's window mapped on the root window, then
// reads a small block of the window's top-left pixels over and over until it differs from the
// bare root that was there before: Qt paints a window's first frame whole and puts it on the
// screen in one go, so that moment is the first painted window as a user would see it. The
// window is then left alone for a moment, closed as a window manager would close it, and the
// peak resident memory is the child's ru_maxrss from wait4.
//
// The minimal window is measured twice: as it is, and shown at the size of kreisbahnen's window,
// which tells how much of the difference is only the larger window.
//
// Where valgrind is installed, each program also runs once under callgrind, which counts the
// instructions up to the end of its first flush of the backing store to the X server (its first
// painted window): a figure that, unlike the times, does not depend on the machine's load.
//
// usage: bench_startup [runs] (default 11; the programs take turns, after one unmeasured run each)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto StepTimeout = 20s;
constexpr auto SettleTime = 500ms;
constexpr int ProbeSide = 16;

struct Measurement {
    double startupMs;
    double peakRssMb;
    int windowWidth;
    int windowHeight;
};

std::vector<std::string> ChildEnvironment()
{
    std::vector<std::string> environment;
    for (char **entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, "QT_QPA_PLATFORM=", 16) != 0)
            environment.emplace_back(*entry);
    }
    environment.emplace_back("QT_QPA_PLATFORM=xcb");
    return environment;
}

// Spawns the program with the arguments in the children's environment, its output discarded.
pid_t Spawn(const std::string &program, std::vector<std::string> arguments, bool quiet)
{
    std::vector<std::string> environment = ChildEnvironment();
    std::vector<char *> envp;
    for (std::string &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    arguments.insert(arguments.begin(), program);
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t child = 0;
    const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? 0 : child;
}

// The full path of a program on the PATH, or nothing.
std::optional<std::string> OnPath(const char *name)
{
    const char *path = std::getenv("PATH");
    std::string folders = path ? path : "";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + '/' + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

// A count as callgrind writes it, digits alone whatever the locale; anything else ends the
// benchmark rather than count as a figure.
long long InstructionCount(const std::string &text)
{
    long long count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || end != text.data() + text.size()) {
        std::fprintf(stderr, "bench_startup: cannot read callgrind's instruction count from \"%s\"\n", text.c_str());
        std::exit(1);
    }
    return count;
}

// Instructions (all threads) from the program's start to the end of its first backing-store
// flush, counted by callgrind; nothing if that takes longer than the timeout.
std::optional<double> InstructionsToFirstPaint(const std::string &valgrind, const std::string &program,
                                               const std::string &argument)
{
    char folderTemplate[] = "/tmp/kreisbahnen-callgrind.XXXXXX";
    if (!mkdtemp(folderTemplate))
        return std::nullopt;
    const std::filesystem::path folder = folderTemplate;
    std::vector<std::string> arguments{"--tool=callgrind", "--callgrind-out-file=" + (folder / "out").string(),
                                       "--dump-after=*BackingStore::flush*", program};
    if (!argument.empty())
        arguments.push_back(argument);
    const pid_t child = Spawn(valgrind, arguments, true);
    std::optional<double> instructions;
    // The first dump, written once the first flush has returned, ends with its totals.
    const auto deadline = Clock::now() + 300s;
    while (child && !instructions && Clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
        std::ifstream dump(folder / "out.1");
        for (std::string line; std::getline(dump, line);) {
            if (line.rfind("totals: ", 0) == 0)
                instructions = double(InstructionCount(line.substr(8)));
        }
        if (waitpid(child, nullptr, WNOHANG) == child)
            break;
    }
    if (child) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    std::filesystem::remove_all(folder);
    return instructions;
}

struct XImageDeleter {
    void operator()(XImage *image) const { XDestroyImage(image); }
};
using ImagePointer = std::unique_ptr<XImage, XImageDeleter>;

// A window may vanish or not be viewable yet while it is read; such errors only mean "not yet".
int IgnoreXError(Display *, XErrorEvent *)
{
    return 0;
}

class Watcher {
public:
    explicit Watcher(Display *display)
        : Display_(display)
        , Root(DefaultRootWindow(display))
    {
        XSelectInput(Display_, Root, SubstructureNotifyMask);
        XWindowAttributes attributes;
        XGetWindowAttributes(Display_, Root, &attributes);
        BareRoot.reset(XGetImage(Display_, Root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap));
    }

    std::optional<Measurement> Measure(const std::string &program, const std::string &argument = {})
    {
        DropPendingEvents();
        const auto start = Clock::now();
        const pid_t child =
            Spawn(program, argument.empty() ? std::vector<std::string>{} : std::vector{argument}, false);
        if (!child) {
            std::fprintf(stderr, "bench_startup: cannot start %s\n", program.c_str());
            return std::nullopt;
        }
        const Window window = WaitForMappedWindow(start + StepTimeout);
        XWindowAttributes attributes{};
        const bool painted = window != None && XGetWindowAttributes(Display_, window, &attributes)
                             && WaitUntilPainted(window, attributes, start + StepTimeout);
        const auto paintedAt = Clock::now();
        if (!painted)
            std::fprintf(stderr, "bench_startup: %s showed no painted window within %lld s\n", program.c_str(),
                         static_cast<long long>(StepTimeout.count()));

        std::this_thread::sleep_for(SettleTime);
        if (window != None)
            AskToClose(window);
        struct rusage usage {};
        if (!WaitForExit(child, usage)) {
            std::fprintf(stderr, "bench_startup: %s did not close its window; killed\n", program.c_str());
            return std::nullopt;
        }
        if (!painted)
            return std::nullopt;
        return Measurement{std::chrono::duration<double, std::milli>(paintedAt - start).count(),
                           double(usage.ru_maxrss) / 1024.0, attributes.width, attributes.height};
    }

private:
    void DropPendingEvents()
    {
        XSync(Display_, False);
        XEvent event;
        while (XPending(Display_))
            XNextEvent(Display_, &event);
    }

    bool NextEvent(XEvent &event, Clock::time_point deadline)
    {
        while (!XPending(Display_)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left <= 0ms)
                return false;
            pollfd connection{ConnectionNumber(Display_), POLLIN, 0};
            poll(&connection, 1, int(left.count()));
        }
        XNextEvent(Display_, &event);
        return true;
    }

    Window WaitForMappedWindow(Clock::time_point deadline)
    {
        XEvent event;
        while (NextEvent(event, deadline)) {
            if (event.type == MapNotify && event.xmap.event == Root && !event.xmap.override_redirect)
                return event.xmap.window;
        }
        return None;
    }

    bool WaitUntilPainted(Window window, const XWindowAttributes &attributes, Clock::time_point deadline)
    {
        const int width = std::min(ProbeSide, attributes.width);
        const int height = std::min(ProbeSide, attributes.height);
        Window child = None;
        int rootX = 0;
        int rootY = 0;
        XTranslateCoordinates(Display_, window, Root, 0, 0, &rootX, &rootY, &child);
        while (Clock::now() < deadline) {
            const ImagePointer probe(XGetImage(Display_, window, 0, 0, width, height, AllPlanes, ZPixmap));
            if (probe && DiffersFromBareRoot(*probe, rootX, rootY))
                return true;
            std::this_thread::sleep_for(200us);
        }
        return false;
    }

    bool DiffersFromBareRoot(XImage &probe, int rootX, int rootY) const
    {
        for (int y = 0; y < probe.height; ++y) {
            for (int x = 0; x < probe.width; ++x) {
                const int bareX = rootX + x;
                const int bareY = rootY + y;
                if (bareX < 0 || bareY < 0 || bareX >= BareRoot->width || bareY >= BareRoot->height)
                    continue;
                if (XGetPixel(&probe, x, y) != XGetPixel(BareRoot.get(), bareX, bareY))
                    return true;
            }
        }
        return false;
    }

    void AskToClose(Window window)
    {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = window;
        message.xclient.message_type = XInternAtom(Display_, "WM_PROTOCOLS", False);
        message.xclient.format = 32;
        message.xclient.data.l[0] = long(XInternAtom(Display_, "WM_DELETE_WINDOW", False));
        message.xclient.data.l[1] = CurrentTime;
        XSendEvent(Display_, window, False, NoEventMask, &message);
        XFlush(Display_);
    }

    static bool WaitForExit(pid_t child, struct rusage &usage)
    {
        const auto deadline = Clock::now() + StepTimeout;
        int status = 0;
        while (Clock::now() < deadline) {
            if (wait4(child, &status, WNOHANG, &usage) == child)
                return true;
            std::this_thread::sleep_for(5ms);
        }
        kill(child, SIGKILL);
        wait4(child, &status, 0, &usage);
        return false;
    }

    Display *Display_;
    Window Root;
    ImagePointer BareRoot;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Program {
    const char *name;
    std::string path;
    std::string argument;
    std::vector<double> startupMs;
    std::vector<double> peakRssMb;
    std::optional<double> instructions;
};

} // namespace

int main(int argc, char *argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "bench_startup: needs an X server (DISPLAY), e.g. Xvfb\n");
        return 1;
    }
    XSetErrorHandler(IgnoreXError);
    Watcher watcher(display);

    std::vector<Program> programs{{"kreisbahnen", KREISBAHNEN_PROGRAM, {}, {}, {}, {}},
                                  {"minimal window", MINIMAL_WINDOW_PROGRAM, {}, {}, {}, {}},
                                  {"minimal window, same size", MINIMAL_WINDOW_PROGRAM, {}, {}, {}, {}}};
    const std::optional<Measurement> first = watcher.Measure(programs[0].path);
    if (!first)
        return 1;
    programs[2].argument = std::to_string(first->windowWidth) + "x" + std::to_string(first->windowHeight);
    for (std::size_t i = 1; i < programs.size(); ++i) {
        if (!watcher.Measure(programs[i].path, programs[i].argument))
            return 1;
    }
    for (int run = 0; run < runs; ++run) {
        // Rotate which program goes first, so that a slow drift of the machine favours none.
        for (std::size_t i = 0; i < programs.size(); ++i) {
            Program &program = programs[(i + std::size_t(run)) % programs.size()];
            const std::optional<Measurement> measurement = watcher.Measure(program.path, program.argument);
            if (!measurement)
                return 1;
            program.startupMs.push_back(measurement->startupMs);
            program.peakRssMb.push_back(measurement->peakRssMb);
        }
    }

    const std::optional<std::string> valgrind = OnPath("valgrind");
    if (valgrind) {
        for (Program &program : programs)
            program.instructions = InstructionsToFirstPaint(*valgrind, program.path, program.argument);
    }

    const double startup = Median(programs[0].startupMs);
    const double rss = Median(programs[0].peakRssMb);
    const std::optional<double> instructions = programs[0].instructions;
    std::printf("xcb, median of %d runs each (kreisbahnen's window %s):\n", runs, programs[2].argument.c_str());
    std::printf("  %-27s %22s %22s %26s\n", "", "start to painted (ms)", "peak resident (MB)",
                "instructions to paint (M)");
    for (const Program &program : programs) {
        const double programStartup = Median(program.startupMs);
        const double programRss = Median(program.peakRssMb);
        std::printf("  %-27s %12.1f  x%-7.3f %12.1f  x%-7.3f", program.name, programStartup, startup / programStartup,
                    programRss, rss / programRss);
        if (program.instructions && instructions)
            std::printf(" %16.1f  x%-7.3f\n", *program.instructions / 1e6, *instructions / *program.instructions);
        else
            std::printf(" %26s\n", valgrind ? "(callgrind failed)" : "(no valgrind)");
    }
    std::printf(
        "  (x: kreisbahnen's figure divided by the row's; goals against the same-size window: start-up <= 1.2,\n"
        "   peak resident memory <= 1.2)\n");
    XCloseDisplay(display);
    return 0;
}
