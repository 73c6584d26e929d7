// The hand-over between the main loop and the file workers, driven hard: many
// reads and writes in flight on a machine whose other core is busy, each
// completion holding JavaScriptCore objects as a page's reply does. Built with
// AddressSanitizer and, separately, ThreadSanitizer.
#include "gtk/background.hpp"
#include "gtk/gobject_ptr.hpp"
#include "shell/file_reading.hpp"
#include "shell/file_writing.hpp"

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace zavrek;
using namespace zavrek::gtk;

// Notes the thread it dies on: the completion's captures must die on the main
// thread, whichever thread finished the work.
struct ReleaseWitness {
    std::thread::id main;
    std::shared_ptr<std::atomic<int>> off_main;
    ~ReleaseWitness() {
        if (std::this_thread::get_id() != main) {
            ++*off_main;
        }
    }
};

struct FileJob {
    std::filesystem::path path;
    std::string bytes; // written when not empty, read otherwise
};

shell::FileContents write_or_read(const FileJob& job) {
    if (!job.bytes.empty()) {
        shell::replace_file_contents(job.path, job.bytes);
    }
    return shell::read_whole_file(job.path, 1024 * 1024);
}

class Background : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zavrek-background-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        busy = std::thread([this] {
            // One core kept busy, so the worker and the main loop are preempted
            // at every point of the hand-over.
            volatile unsigned spin = 0;
            while (!done.load()) {
                spin = spin + 1;
            }
        });
    }
    void TearDown() override {
        done = true;
        busy.join();
        std::filesystem::remove_all(folder);
    }

    static constexpr const char* opened = "{\"weightKg\":70}";
    std::filesystem::path folder;
    std::atomic<bool> done{false};
    std::thread busy;
};

TEST_F(Background, CompletionsAndWhatTheyHoldStayOnTheMainThread) {
    constexpr int cycles = 5000;
    constexpr int in_flight = 6;
    const std::thread::id main = std::this_thread::get_id();
    const auto off_main = std::make_shared<std::atomic<int>>(0);
    const ObjectPtr<JSCContext> context = adopt(jsc_context_new());
    ASSERT_EQ(shell::replace_file_contents(folder / "opened.json", opened).outcome,
              shell::FileWrite::Outcome::written);

    int started = 0;
    int finished = 0;
    int wrong_thread = 0;
    int wrong_bytes = 0;
    while (finished < cycles) {
        while (started < cycles && started - finished < in_flight) {
            const int n = started++;
            const bool save = n % 2 == 0;
            // A save writes a file of its own and reads it back; an open reads
            // the one file every open shares.
            const std::string bytes =
                save ? "{\"case\":" + std::to_string(n) + "}" : std::string(opened);
            FileJob job{.path = save ? folder / ("case-" + std::to_string(n) + ".json")
                                     : folder / "opened.json",
                        .bytes = save ? bytes : std::string()};
            // As a page's reply would be: a script context and a value made in
            // it, released when the completion is.
            auto held_context =
                std::shared_ptr(ObjectPtr<JSCContext>(JSC_CONTEXT(g_object_ref(context.get()))));
            auto value = std::shared_ptr<JSCValue>(
                jsc_value_new_string(context.get(), bytes.c_str()), g_object_unref);
            auto witness = std::make_shared<ReleaseWitness>(main, off_main);
            std::function<void(shell::FileContents)> then = [&, held_context, value, witness, save,
                                                             bytes](shell::FileContents contents) {
                ++finished;
                if (std::this_thread::get_id() != main) {
                    ++wrong_thread;
                }
                if (contents.bytes != bytes) {
                    ++wrong_bytes;
                }
                // Touch the engine as the real answer does.
                const auto answer = adopt(
                    jsc_value_new_string(held_context.get(), contents.bytes.empty() ? "" : "read"));
                const CharPtr text(jsc_value_to_string(value.get()));
                EXPECT_NE(text, nullptr);
            };
            in_background(std::move(job), write_or_read, std::move(then));
        }
        g_main_context_iteration(nullptr, TRUE);
    }
    // Anything a worker might still let go would go now.
    for (int spin = 0; spin < 50; ++spin) {
        g_main_context_iteration(nullptr, FALSE);
        usleep(1000);
    }
    EXPECT_EQ(finished, cycles);
    EXPECT_EQ(wrong_thread, 0);
    EXPECT_EQ(wrong_bytes, 0);
    EXPECT_EQ(off_main->load(), 0) << "completions released off the main thread";
}

} // namespace
