#pragma once

// The tolerant reader that builds a TXMLDoc tree from text: the rules of the
// loader, apart from encoding detection and hoisting, which TXMLDoc does.

#include "library/XMLSimpleParse.h"

namespace XMLDetail {

// Parses the text into root (a freshly reset node), which gets kind nkElement
// and every top-level node as a child. UTF-8 is read straight from its bytes.
void ParseXMLUtf8(TXMLDoc &root, const unsigned char *text, qsizetype size);
void ParseXMLUtf16(TXMLDoc &root, const char16_t *text, qsizetype size);

} // namespace XMLDetail
