// Template names: what a typed name becomes, and which names may name a file in the templates directory.
#include <gtest/gtest.h>

#include "common/template_names.h"

TEST(TemplateNames, CleaningDropsForbiddenCharactersThenOuterBlanks)
{
    const struct {
        const char* typed;
        const char* cleaned;
    } cases[] = {
        {" my/tmpl? ", "mytmpl"},
        {"a?b/c\\d*e\"f<g>h|i", "abcdefghi"},
        {"Meeting: 10:00", "Meeting: 10:00"},  // the colon is allowed
        {"\t inner  blanks stay \n", "inner  blanks stay"},
        {" ? ", ""},
        {"", ""},
        {"/..", ".."},
        {"Ünïcödé ✓", "Ünïcödé ✓"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanTemplateName(c.typed), c.cleaned) << '"' << c.typed << '"';
}

TEST(TemplateNames, OnlyNamesOfAFileInsideTheDirectoryAreUsable)
{
    for (const char* good : {"mytmpl", "-starts-with-dash", "a.b", "trailing."})
        EXPECT_TRUE(IsUsableTemplateName(good)) << good;
    // A leading dot makes a hidden file, which no template list shows.
    for (const char* bad : {"", ".", "..", ".hidden", "...", "a/b", "a\\b"})
        EXPECT_FALSE(IsUsableTemplateName(bad)) << bad;
    EXPECT_FALSE(IsUsableTemplateName(std::string("a\0b", 3)));
}
