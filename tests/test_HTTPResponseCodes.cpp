/*
 * Checks how status codes are sorted for a download: which count as permanent errors and which
 * redirections are followed. Only 301, 302 and 307 are followed here, not 303 or 308. 206 counts
 * as success, while 304 is a redirection and not a success.
 */
#include "net/HTTPResponseCodes.h"

#include <gtest/gtest.h>

TEST(HTTPResponseCodes, ClassifiesTheCodesTheDownloadDecidesOn)
{
    using namespace HTTPResponse;
    for (int code : { 400, 404, 407, 409, 417, 422, 423, 425, 426, 428, 431, 449, 451, 501, 505, 506, 510, 511 })
        EXPECT_TRUE(IsPermanentError(code)) << code;
    for (int code : { 200, 302, 408, 418, 421, 424, 429, 500, 502, 503, 504, 507 })
        EXPECT_FALSE(IsPermanentError(code)) << code;
    for (int code : { 301, 302, 307 })
        EXPECT_TRUE(IsFollowedRedirection(code)) << code;
    for (int code : { 300, 303, 304, 308 })
        EXPECT_FALSE(IsFollowedRedirection(code)) << code;
    EXPECT_TRUE(IsSuccess(206));
    EXPECT_FALSE(IsSuccess(304));
    EXPECT_TRUE(IsRedirection(304));
}
