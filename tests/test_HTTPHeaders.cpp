/*
 * Checks the request header list: parsing of CRLF-separated lines, lookup by full name regardless
 * of case, and replacing or appending values. Also checks the numeric name table, which runs from
 * 1 to 59 and gives an empty name outside that range.
 */
#include "net/HTTPHeaders.h"

#include <gtest/gtest.h>

TEST(HTTPHeaders, LooksUpByNameWithoutCaseAndReplacesInPlace)
{
    THTTPRequestHeaders headers;
    // Values come back trimmed. The blank line is skipped rather than ending the list, since the
    // header after it still counts.
    headers.SetText("Accept: */*\r\ncontent-type:  text/plain \r\n\r\nX-Accept: no\r\n");
    EXPECT_EQ(headers.size(), 3);
    EXPECT_EQ(headers.HeaderValue("CONTENT-TYPE"), "text/plain");
    EXPECT_EQ(headers.HeaderValue("Accept"), "*/*"); // not "X-Accept", not a prefix of another name
    EXPECT_EQ(headers.HeaderValue("Accept-Charset"), "");
    headers.SetHeader("Content-Type", "text/html");
    headers.SetHeaderByIndex(hiUserAgent, "A/1");
    // A replaced header keeps its place and its name takes the given spelling. A new one is
    // appended with its table name.
    EXPECT_EQ(headers.Text(), "Accept: */*\r\nContent-Type: text/html\r\nX-Accept: no\r\nUser-Agent: A/1");
    EXPECT_EQ(headers.HeaderByIndex(hiContentType), "text/html");
}

TEST(HTTPHeaders, TheNameTableRunsFromOneToFiftyNine)
{
    EXPECT_EQ(HeaderName(1), "Accept");
    EXPECT_EQ(HeaderName(hiAcceptLanguage), "Accept-Language");
    EXPECT_EQ(HeaderName(hiContentType), "Content-Type");
    EXPECT_EQ(HeaderName(hiUserAgent), "User-Agent");
    EXPECT_EQ(HeaderName(59), "Set-Cookie");
    EXPECT_EQ(HeaderName(0), "");
    EXPECT_EQ(HeaderName(60), "");
}
