#include "gtk/script_values.hpp"

#include <algorithm>

namespace zavrek::gtk {
namespace {

std::vector<ValuePtr> items_of(JSCValue* object, const char* name) {
    std::vector<ValuePtr> items;
    const ValuePtr list = property(object, name);
    if (!jsc_value_is_array(list.get())) {
        return items;
    }
    // A page's array can claim billions of items; only the first few count.
    const double claimed = jsc_value_to_double(property(list.get(), "length").get());
    const int length =
        claimed >= 1 ? static_cast<int>(std::min(claimed, static_cast<double>(most_list_items)))
                     : 0;
    for (int index = 0; index < length; ++index) {
        items.push_back(adopt(jsc_value_object_get_property_at_index(list.get(), index)));
    }
    return items;
}

} // namespace

ValuePtr property(JSCValue* object, const char* name) {
    return adopt(jsc_value_object_get_property(object, name));
}

std::optional<std::string> string_property(JSCValue* object, const char* name) {
    const ValuePtr value = property(object, name);
    if (!jsc_value_is_string(value.get())) {
        return std::nullopt;
    }
    const CharPtr text(jsc_value_to_string(value.get()));
    return std::string(text.get());
}

std::vector<std::string> string_list_property(JSCValue* object, const char* name) {
    std::vector<std::string> strings;
    for (const ValuePtr& item : items_of(object, name)) {
        if (jsc_value_is_string(item.get())) {
            const CharPtr text(jsc_value_to_string(item.get()));
            strings.emplace_back(text.get());
        }
    }
    return strings;
}

std::vector<ValuePtr> object_list_property(JSCValue* object, const char* name) {
    std::vector<ValuePtr> objects;
    for (ValuePtr& item : items_of(object, name)) {
        if (jsc_value_is_object(item.get()) && !jsc_value_is_array(item.get())) {
            objects.push_back(std::move(item));
        }
    }
    return objects;
}

} // namespace zavrek::gtk
