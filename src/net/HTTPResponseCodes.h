#pragma once

// The classes of HTTP status codes the download decisions are made on.

namespace HTTPResponse {

bool IsSuccess(int code);
bool IsRedirection(int code);
// 301, 302 and 307; 303 is handled by the caller by itself.
bool IsFollowedRedirection(int code);
// Codes that no retry can change.
bool IsPermanentError(int code);

} // namespace HTTPResponse
