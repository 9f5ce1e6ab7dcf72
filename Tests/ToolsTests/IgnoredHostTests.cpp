#include "IgnoredHost.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(IgnoredHost, IsTakenFromAHostAPatternOrAUrl)
{
    for (const auto &[written, host] : {
             std::pair{"example.com", "example.com"},
             {" Example.COM. ", "Example.COM."},
             {".example.com", ".example.com"},
             {"localhost", "localhost"},
             {"192.168.0.1", "192.168.0.1"},
             {"my_host-1.example", "my_host-1.example"},
             {"b\u00FCcher.de", "b\u00FCcher.de"},
             {"b%C3%BCcher.de", "b%C3%BCcher.de"},
             {"*.example.com", "example.com"},
             {"https://*.example.com/x", "example.com"},
             {"https://www.example.com/a/b?c=http://d.com#e", "www.example.com"},
             {"http://user:word@example.com:8080/", "example.com"},
             {"example.com:8080", "example.com"},
             {"example.com/path?u=https://other.com/@x", "example.com"},
             {"//example.com/x", "example.com"},
             {"[::1]", "[::1]"},
             {"::1", "[::1]"},
             {"https://[2001:db8::1]:443/", "[2001:db8::1]"},
         })
        EXPECT_EQ(ignoredHost(written), host) << written;
}

TEST(IgnoredHost, IsRefusedWhenNoHostCanBeMadeOut)
{
    for (const char *written : {"",
                                " ",
                                ".",
                                "*",
                                "*.",
                                "a*.com",
                                "*example.com",
                                "*.*.com",
                                "a b.com",
                                "a,b.com",
                                "me@example.com",
                                "file:///etc/hosts",
                                "https://",
                                "https:///x",
                                "/path",
                                "?x",
                                "a.com:x",
                                "[::1",
                                "[]",
                                "a\x01.com",
                                "<a.com>",
                                "mailto:me@example.com",
                                "a|b"})
        EXPECT_EQ(ignoredHost(written), std::nullopt) << written;
}

} // namespace
