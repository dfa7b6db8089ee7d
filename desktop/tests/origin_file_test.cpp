/*
 * Fixes the text form of a project origin file in both directions. Writing gives one compact JSON
 * object with a fixed key order, and reading accepts that form as well as looser ones, such as
 * reordered keys or a plain array. The writing test feeds its output back into the parser, so the
 * two functions are held to agree; malformed input is answered with a reason behind a common
 * prefix.
 */
#include <gtest/gtest.h>

#include "commands/vcs/projects/origin_file.hpp"

namespace tembrivol::commands {
namespace {

TEST(OriginFile, WritesCompactJsonInDeclarationOrder) {
    struct Case {
        ProjectOriginFile origin;
        std::string text;
    };
    // An unset name is written as null and an empty one as "", so the two stay distinct. Quotes,
    // backslashes and line breaks are escaped, while non-ASCII letters stay as raw UTF-8.
    const Case cases[] = {
        {{"/home/u/house", std::nullopt, ""}, R"({"location":"/home/u/house","name":null,"description":""})"},
        {{"D:\\work\\house", "Haus \"A\"", "d\n"},
         R"({"location":"D:\\work\\house","name":"Haus \"A\"","description":"d\n"})"},
        {{"/srv/été", "", ""}, "{\"location\":\"/srv/été\",\"name\":\"\",\"description\":\"\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto text = origin_file_text(c.origin);
        ASSERT_TRUE(text) << text.error();
        EXPECT_EQ(*text, c.text);
        EXPECT_EQ(parse_origin_file(*text), c.origin);
    }
    // JSON text has to be UTF-8, so a location with the byte 0xff is refused instead of being
    // written with a replacement character.
    auto not_utf8 = origin_file_text({"/srv/\xff", std::nullopt, ""});
    ASSERT_FALSE(not_utf8);
    EXPECT_EQ(not_utf8.error(), "path contains invalid UTF-8 characters");
}

TEST(OriginFile, ReadsEveryAcceptedForm) {
    const ProjectOriginFile named{"/p", "n", "d"};
    const ProjectOriginFile unnamed{"/p", std::nullopt, "d"};
    struct Case {
        std::string text;
        ProjectOriginFile expected;
    };
    // Unknown keys are skipped whole, even when their value repeats a key inside, as "extra" does.
    // In the array form position decides: location, name, description, with null for an unset
    // name.
    const Case cases[] = {
        {R"({"description":"d","name":"n","location":"/p"})", named},
        {" \n{\"location\":\"/p\",\"name\":\"n\",\"description\":\"d\"}\t\n", named},
        {R"({"location":"/p","description":"d"})", unnamed},
        {R"({"location":"/p","name":null,"description":"d"})", unnamed},
        {R"({"location":"/p","extra":{"x":1,"x":2},"description":"d","more":[1]})", unnamed},
        {R"(["/p","n","d"])", named},
        {R"(["/p",null,"d"])", unnamed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto origin = parse_origin_file(c.text);
        ASSERT_TRUE(origin) << origin.error();
        EXPECT_EQ(*origin, c.expected);
    }
}

TEST(OriginFile, RefusesMalformedFilesWithAReason) {
    struct Case {
        std::string text;
        std::string reason;
    };
    // A repeated known key is refused even if its first value was null. The name may be absent,
    // but an array needs its three places filled: ["/p","n"] is refused although the object form
    // may leave a field out.
    const Case cases[] = {
        {"", "not JSON"},
        {R"({"location":"/p","description":"d"} x)", "not JSON"},
        {R"({"location":"/p","description":"d",})", "not JSON"},
        {R"({"location":"/p","location":"/q","description":"d"})", "duplicate field `location`"},
        {R"({"location":"/p","name":null,"name":"n","description":"d"})", "duplicate field `name`"},
        {R"({"name":"n","description":"d"})", "missing field `location`"},
        {R"({"location":"/p"})", "missing field `description`"},
        {R"({"location":1,"description":"d"})", "`location` is not a string"},
        {R"({"location":"/p","name":3,"description":"d"})", "`name` is not a string or null"},
        {R"({"location":"/p","description":null})", "`description` is not a string"},
        {R"(["/p","n"])", "expected an array of 3 values"},
        {R"(["/p","n","d","e"])", "expected an array of 3 values"},
        {R"("/p")", "expected an object"},
        {"null", "expected an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto origin = parse_origin_file(c.text);
        ASSERT_FALSE(origin);
        EXPECT_EQ(origin.error(), "invalid project origin file: " + c.reason);
    }
}

}  // namespace
}  // namespace tembrivol::commands
