// Reading the plain objects a page posts to a script message handler. The page
// can post anything, so every reader tolerates a missing or mistyped field.
#pragma once

#include "gtk/gobject_ptr.hpp"

#include <jsc/jsc.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zavrek::gtk {

using ValuePtr = ObjectPtr<JSCValue>;

// The most items read from any array the page sends: more than any list of
// file types or extensions a page offers, few enough that a page claiming
// millions costs nothing.
inline constexpr std::size_t most_list_items = 64;

ValuePtr property(JSCValue* object, const char* name);

// The field's text when it is a string.
std::optional<std::string> string_property(JSCValue* object, const char* name);

// The strings among the first most_list_items items of an array field, other
// items skipped; empty when the field is not an array.
std::vector<std::string> string_list_property(JSCValue* object, const char* name);

// The objects among the first most_list_items items of an array field.
std::vector<ValuePtr> object_list_property(JSCValue* object, const char* name);

} // namespace zavrek::gtk
