/*
 * Checks how native code reads lists out of a JavaScript object whose shape cannot be relied on.
 * Each test evaluates an object literal in the fixture's own context, then passes the resulting
 * value to the property readers. Entries of the wrong type are skipped, a missing or non-list
 * property reads as an empty list, and the number of items read is capped.
 */
#include "gtk/script_values.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace zavrek::gtk;

// A message as the page would post it, made by a JavaScript context of its own.
class ScriptValues : public testing::Test {
  protected:
    // The source needs its outer parentheses, or the braces would parse as a block rather than an
    // object. The length -1 means the text ends at its null character.
    ValuePtr message(const char* source) {
        return adopt(jsc_context_evaluate(context.get(), source, -1));
    }

    ObjectPtr<JSCContext> context = adopt(jsc_context_new());
};

TEST_F(ScriptValues, ReadsTheListsAPageOffers) {
    const ValuePtr posted = message(R"(({
        types: [{ description: 'Case', extensions: ['.zavrek', 7, 'json'] }, 'text', null, []],
        text: 'csv',
    }))");
    // Only the first of the four entries survives: the string, the null and even the empty array
    // are left out.
    const std::vector<ValuePtr> types = object_list_property(posted.get(), "types");
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(string_property(types[0].get(), "description"), "Case");
    EXPECT_EQ(string_list_property(types[0].get(), "extensions"),
              (std::vector<std::string>{".zavrek", "json"}));
    EXPECT_TRUE(object_list_property(posted.get(), "text").empty());
    EXPECT_TRUE(string_list_property(posted.get(), "missing").empty());
}

// However long the page says its arrays are, reading them takes a few items.
TEST_F(ScriptValues, ReadsNoMoreThanTheFirstItemsOfALongList) {
    // The sparse array has a huge length but no elements, so its holes must not become empty
    // strings. The last length, 4294967295, is the largest an array can have and would turn
    // negative in a signed 32-bit integer.
    const ValuePtr posted = message(R"(({
        types: new Array(1000000).fill({ description: 'Case' }),
        extensions: new Array(1000000).fill('.csv'),
        sparse: Object.assign([], { length: 2 ** 31 - 1 }),
        longest: Object.assign(['.csv'], { length: 2 ** 32 - 1 }),
    }))");
    EXPECT_EQ(object_list_property(posted.get(), "types").size(), most_list_items);
    EXPECT_EQ(string_list_property(posted.get(), "extensions").size(), most_list_items);
    EXPECT_TRUE(string_list_property(posted.get(), "sparse").empty());
    EXPECT_EQ(string_list_property(posted.get(), "longest"), std::vector<std::string>{".csv"});
}

} // namespace
