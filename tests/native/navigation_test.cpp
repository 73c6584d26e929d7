#include "shell/navigation.hpp"

#include <gtest/gtest.h>

namespace {

using zavrek::shell::judge_navigation;
using zavrek::shell::NavigationVerdict;

TEST(JudgeNavigation, StaysOnThePrivateOrigin) {
    const struct {
        const char* uri;
        NavigationVerdict verdict;
    } cases[] = {
        {"zavrek://app/index.html", NavigationVerdict::allow},
        {"zavrek://app", NavigationVerdict::allow},
        {"zavrek://app/", NavigationVerdict::allow},
        {"zavrek://app?x=1", NavigationVerdict::allow},
        {"zavrek://app#top", NavigationVerdict::allow},
        {"ZAVREK://APP/index.html", NavigationVerdict::allow},
        {"zavrek://app.example.com/", NavigationVerdict::refuse},
        {"zavrek://application/", NavigationVerdict::refuse},
        {"zavrek://other/index.html", NavigationVerdict::refuse},
        {"https://example.com/", NavigationVerdict::refuse},
        {"http://zavrek.app/", NavigationVerdict::refuse},
        {"file:///etc/passwd", NavigationVerdict::refuse},
        {"file:///home/user/report.csv", NavigationVerdict::refuse},
        {"about:blank", NavigationVerdict::refuse},
        {"javascript:alert(1)", NavigationVerdict::refuse},
        {"", NavigationVerdict::refuse},
        {"data:text/csv;charset=utf-8,%EF%BB%BFa", NavigationVerdict::download},
        {"DATA:text/plain,x", NavigationVerdict::download},
        {"blob:zavrek://app/6f1c", NavigationVerdict::download},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(judge_navigation(c.uri, "zavrek://app"), c.verdict) << c.uri;
    }
}

} // namespace
