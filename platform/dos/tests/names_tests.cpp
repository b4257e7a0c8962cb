// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <set>

#include "platform/dos/dos_names.h"

namespace pc {
namespace {

TEST(DosNames, NormalizeAsDosTakesNames) {
  struct Case {
    const char* typed;
    const char* dos;  // nullptr: refused
  };
  const Case cases[] = {
      {"readme.txt", "README.TXT"},
      {"LongFileName.text", "LONGFILE.TEX"},
      {"NAME.", "NAME"},
      {"a", "A"},
      {"x.y.z", nullptr},
      {".PCX", nullptr},
      {"bad name", nullptr},
      {"a+b.gif", nullptr},
      {"*.gif", nullptr},
      {"\x82t\x82.txt", "\x82T\x82.TXT"},
  };
  for (const Case& c : cases) {
    const auto got = normalize_dos_name(c.typed);
    if (c.dos) {
      ASSERT_TRUE(got) << c.typed;
      EXPECT_EQ(*got, c.dos) << c.typed;
    } else {
      EXPECT_FALSE(got) << c.typed;
    }
  }
  EXPECT_EQ(normalize_dos_name("*.gif", true).value_or(""), "*.GIF");
}

TEST(DosNames, FcbPatterns) {
  EXPECT_EQ(fcb_form("SUN.GIF"), "SUN     GIF");
  EXPECT_EQ(fcb_form("*.*"), "???????????");
  EXPECT_EQ(fcb_form("S*.G?F"), "S???????G?F");
  EXPECT_EQ(fcb_form("SUN"), "SUN        ");
  EXPECT_TRUE(fcb_match(fcb_form("*.GIF"), fcb_form("SUN.GIF")));
  EXPECT_FALSE(fcb_match(fcb_form("*.GIF"), fcb_form("SUN.PCX")));
  EXPECT_TRUE(fcb_match(fcb_form("SUN?.GIF"), fcb_form("SUN.GIF")));  // ? matches the padding
  EXPECT_FALSE(fcb_match(fcb_form("SUN.GIF"), fcb_form("SUNSET.GIF")));
  EXPECT_TRUE(fcb_match(fcb_form("*"), fcb_form("SUN")));
  EXPECT_FALSE(fcb_match(fcb_form("*"), fcb_form("SUN.GIF")));  // "*" has an empty extension
  EXPECT_TRUE(fcb_match(fcb_form("*.*"), fcb_form("SUN")));
}

TEST(DosNames, ShortNamesAreUniqueAndStable) {
  const std::vector<std::string> host = {".hidden",
                                         "Picture One.gif",
                                         "README.TXT",
                                         "Readme.txt",
                                         "a.b.c",
                                         "long_file_name.html",
                                         "long_file_other.html",
                                         "sgz34.exe",
                                         "\xc3\xa1rv\xc3\xadz.txt"};
  const std::vector<std::string> names = short_names_for(host);
  const std::vector<std::string> expected = {"HIDDEN~1",     "PICTUR~1.GIF", "README.TXT",
                                             "README~1.TXT", "AB~1.C",       "LONG_F~1.HTM",
                                             "LONG_F~2.HTM", "SGZ34.EXE",    "_RV_Z~1.TXT"};
  EXPECT_EQ(names, expected);
  // A real 8.3 name is never taken by a generated one, whatever the order.
  EXPECT_EQ(short_names_for({"file name.txt", "FILENA~1.TXT"}),
            (std::vector<std::string>{"FILENA~2.TXT", "FILENA~1.TXT"}));
}

TEST(DosNames, TenThousandSimilarNamesAreDistinctAndEachReachable) {
  std::vector<std::string> host;
  for (int i = 0; i < 10000; ++i) host.push_back("holiday picture " + std::to_string(100000 + i) + ".jpeg");
  const std::vector<std::string> names = short_names_for(host);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), host.size());
  for (const std::string& name : names) EXPECT_EQ(normalize_dos_name(name), name);
  EXPECT_EQ(names[0], "HOLIDA~1.JPE");
  EXPECT_EQ(names[9999], "HO~10000.JPE");
}

}  // namespace
}  // namespace pc
