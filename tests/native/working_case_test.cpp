#include "shell/working_case.hpp"

#include "shell/base64.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace zavrek::shell;

// A worker that runs nothing until the test says so, one job at a time, as a
// slow disk would.
struct HeldWorker {
    std::deque<std::pair<std::function<void()>, std::function<void()>>> jobs;

    InBackground in_background() {
        return [this](std::function<void()> work, std::function<void()> then) {
            jobs.emplace_back(std::move(work), std::move(then));
        };
    }
    void finish_one() {
        auto [work, then] = std::move(jobs.front());
        jobs.pop_front();
        work();
        then();
    }
};

class KeptWorkingCase : public testing::Test {
  protected:
    void SetUp() override {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        folder = fs::temp_directory_path() / ("zavrek-case-" + std::to_string(stamp));
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    static std::string read(const fs::path& path) {
        std::ifstream stream(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    }

    fs::path file() const { return folder / "profile" / "working-case.json"; }

    fs::path folder;
};

TEST_F(KeptWorkingCase, StartsEmptyWithoutAFileAndWithTheFileWhenThereIsOne) {
    EXPECT_EQ(open_working_case(file()).latest, "");
    fs::create_directories(file().parent_path());
    std::ofstream(file(), std::ios::binary) << R"({"patientName":"Marie"})";
    const WorkingCase kept = open_working_case(file());
    EXPECT_EQ(kept.latest, R"({"patientName":"Marie"})");
    EXPECT_FALSE(writes_pending(kept));
}

TEST_F(KeptWorkingCase, AFileOverTheLimitIsNotHandedBack) {
    fs::create_directories(file().parent_path());
    std::ofstream(file(), std::ios::binary) << std::string(largest_working_case + 1, ' ');
    EXPECT_EQ(open_working_case(file()).latest, "");
}

// A kept file cut short, overwritten with garbage or unreadable is moved
// aside under a dated name, byte for byte, and nothing is handed back.
TEST_F(KeptWorkingCase, AKeptFileThatIsNoCaseIsMovedAsideNeverDeleted) {
    const std::string damaged[] = {
        R"({"format":"zavrek-case","patientName":"Ma)",
        std::string("\x89PNG\r\n\x1a\n\0\0", 10),
        std::string("{\"a\":\"\0\"}", 9),
        "{\"a\":\"\xed\xa0\x80\"}",
        "",
    };
    for (const std::string& bytes : damaged) {
        fs::remove_all(folder);
        fs::create_directories(file().parent_path());
        std::ofstream(file(), std::ios::binary) << bytes;
        const WorkingCase kept = open_working_case(file());
        EXPECT_EQ(kept.latest, "");
        ASSERT_FALSE(kept.set_aside.empty());
        EXPECT_EQ(kept.set_aside.rfind("working-case.damaged-", 0), 0u) << kept.set_aside;
        EXPECT_FALSE(fs::exists(file()));
        EXPECT_EQ(read(file().parent_path() / kept.set_aside), bytes);
    }
}

// A case cut at a zero byte or carrying bytes that are no UTF-8 is refused,
// never written: the file keeps the last good case.
TEST_F(KeptWorkingCase, AKeepThatIsNoWholeTextIsRefusedAndNothingWritten) {
    auto kept = std::make_shared<WorkingCase>(open_working_case(file()));
    HeldWorker worker;
    const Service keep = keep_case_service(kept, worker.in_background());
    for (const std::string& payload :
         {std::string("{\"a\":\"x\0y\"}", 11), std::string("{\"a\":\"\xed\xa0\x80\"}")}) {
        std::vector<std::string> replies;
        keep(payload, [&](std::string json) { replies.push_back(json); });
        EXPECT_EQ(replies, std::vector<std::string>{R"({"written":false,"reason":"not_a_case"})"});
    }
    EXPECT_TRUE(worker.jobs.empty());
    EXPECT_FALSE(fs::exists(file()));
}

TEST(KeptCaseShape, OnlyOneWholeJsonObjectOfUtf8TextIsACase) {
    EXPECT_TRUE(looks_like_kept_case(" {\"patientName\":\"张三 🩺\"}\n"));
    EXPECT_FALSE(looks_like_kept_case(R"({"patientName":"Mar)"));
    EXPECT_FALSE(looks_like_kept_case("[1]"));
    EXPECT_FALSE(looks_like_kept_case("   "));
    EXPECT_FALSE(looks_like_kept_case("{\"a\":\"\xc3\"}"));
    EXPECT_FALSE(looks_like_kept_case("{\"a\":\"\xc0\xaf\"}"));
}

TEST(KeptCaseShape, ADamagedCopyIsNamedByItsDateAndNeverTakesATakenName) {
    std::tm when{};
    when.tm_year = 2027 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 2;
    when.tm_hour = 19;
    when.tm_min = 5;
    when.tm_sec = 7;
    const fs::path file = "/data/working-case.json";
    EXPECT_EQ(damaged_copy_name(file, when, [](const fs::path&) { return false; }),
              "/data/working-case.damaged-2027-01-02T19-05-07.json");
    int asked = 0;
    EXPECT_EQ(damaged_copy_name(file, when, [&](const fs::path&) { return ++asked < 3; }),
              "/data/working-case.damaged-2027-01-02T19-05-07-3.json");
}

TEST_F(KeptWorkingCase, EachKeepIsWrittenAndAnsweredOnceItsWriteHasEnded) {
    auto kept = std::make_shared<WorkingCase>(open_working_case(file()));
    HeldWorker worker;
    const Service keep = keep_case_service(kept, worker.in_background());
    std::vector<std::string> replies;
    keep(R"({"a":1})", [&](std::string json) { replies.push_back(json); });
    EXPECT_TRUE(replies.empty()) << "answered before the write";
    ASSERT_EQ(worker.jobs.size(), 1u);
    worker.finish_one();
    EXPECT_EQ(read(file()), R"({"a":1})");
    EXPECT_EQ(replies, std::vector<std::string>{R"({"written":true})"});
    EXPECT_FALSE(writes_pending(*kept));
    EXPECT_EQ(open_working_case(file()).latest, R"({"a":1})");
}

TEST_F(KeptWorkingCase, ChangesDuringAWriteAreWrittenOnceNewestLastAndAllAnswered) {
    auto kept = std::make_shared<WorkingCase>(open_working_case(file()));
    HeldWorker worker;
    const Service keep = keep_case_service(kept, worker.in_background());
    std::vector<std::string> answered;
    const auto reply_for = [&](std::string name) {
        return [&answered, name](std::string json) { answered.push_back(name + " " + json); };
    };
    keep("1", reply_for("first"));
    keep("2", reply_for("second"));
    keep("3", reply_for("third"));
    EXPECT_EQ(kept->latest, "3");
    ASSERT_EQ(worker.jobs.size(), 1u) << "one write at a time";
    worker.finish_one();
    EXPECT_EQ(read(file()), "1");
    EXPECT_EQ(answered, std::vector<std::string>{R"(first {"written":true})"});
    ASSERT_EQ(worker.jobs.size(), 1u) << "the newest waiting case, once";
    worker.finish_one();
    EXPECT_EQ(read(file()), "3");
    EXPECT_EQ(answered,
              (std::vector<std::string>{R"(first {"written":true})", R"(second {"written":true})",
                                        R"(third {"written":true})"}));
    EXPECT_TRUE(worker.jobs.empty());
    EXPECT_FALSE(writes_pending(*kept));
}

TEST_F(KeptWorkingCase, AWriteThatFailsSaysSoInItsReply) {
    // The case file's folder is a file: nothing can be made inside it.
    fs::create_directories(folder);
    std::ofstream(folder / "profile") << "in the way";
    auto kept = std::make_shared<WorkingCase>(open_working_case(file()));
    HeldWorker worker;
    const Service keep = keep_case_service(kept, worker.in_background());
    std::string reply;
    keep(R"({"a":1})", [&](std::string json) { reply = json; });
    worker.finish_one();
    EXPECT_EQ(reply.rfind(R"({"written":false,"reason":"failed","message":"The file could not)", 0),
              0u)
        << reply;
    EXPECT_FALSE(writes_pending(*kept));
    EXPECT_EQ(read(folder / "profile"), "in the way");
}

TEST_F(KeptWorkingCase, ACaseOverTheLimitIsRefusedAndNothingIsWritten) {
    auto kept = std::make_shared<WorkingCase>(open_working_case(file()));
    HeldWorker worker;
    const Service keep = keep_case_service(kept, worker.in_background());
    std::string reply;
    keep(std::string(largest_working_case + 1, 'x'), [&](std::string json) { reply = json; });
    EXPECT_EQ(reply, R"({"written":false,"reason":"too_large"})");
    EXPECT_TRUE(worker.jobs.empty());
    EXPECT_EQ(kept->latest, "");
}

TEST_F(KeptWorkingCase, TheNewestCaseIsWrittenAtOnceWhenTheProgramMustEnd) {
    auto kept = std::make_shared<WorkingCase>(open_working_case(file()));
    HeldWorker worker;
    const Service keep = keep_case_service(kept, worker.in_background());
    keep("1", [](std::string) {});
    keep("2", [](std::string) {});
    write_latest_now(*kept);
    EXPECT_EQ(read(file()), "2");
}

TEST(WorkingCasePageScript, CallsTheCompiledInFunctionWithTheCaseInBase64) {
    const std::string script = working_case_page_script(R"({"patientName":"张三"})");
    const auto function = working_case_script();
    const std::string body(reinterpret_cast<const char*>(function.data()), function.size());
    EXPECT_EQ(script, "(" + body + ")('" + encode_base64(R"({"patientName":"张三"})") + "');");
    EXPECT_NE(body.find("zavrekShell"), std::string::npos);
    EXPECT_NE(body.find("keepCase"), std::string::npos);
}

// What the page tells its user comes from the reply: why, and where.
TEST(WorkingCaseReply, SaysWhyAndWhereAKeepFailed) {
    const std::filesystem::path folder = "/home/anne/.local/share/org.zavrek.Zavrek";
    const auto failed = [](FileWrite::Cause cause) {
        return FileWrite{.outcome = FileWrite::Outcome::failed, .message = "m", .cause = cause};
    };
    EXPECT_EQ(keep_reply(failed(FileWrite::Cause::disk_full), folder),
              R"({"written":false,"reason":"failed","message":"m","cause":"disk_full",)"
              R"("folder":"/home/anne/.local/share/org.zavrek.Zavrek"})");
    EXPECT_NE(
        keep_reply(failed(FileWrite::Cause::read_only), folder).find(R"("cause":"read_only")"),
        std::string::npos);
    EXPECT_NE(keep_reply(failed(FileWrite::Cause::no_permission), folder)
                  .find(R"("cause":"no_permission")"),
              std::string::npos);
    const FileWrite folder_in_the_way{.outcome = FileWrite::Outcome::not_a_regular_file,
                                      .message = "m"};
    EXPECT_NE(keep_reply(folder_in_the_way, folder).find(R"("reason":"not_a_regular_file")"),
              std::string::npos);
    EXPECT_EQ(keep_reply(FileWrite{.outcome = FileWrite::Outcome::written, .message = {}}, folder),
              R"({"written":true})");
}

} // namespace
