#pragma once

// The encoder of the LZW variant that TLZW decodes, for the tools that build
// data containers. Not part of the program's read path.

#include <QByteArray>
#include <QByteArrayView>

class TLZWEncoder
{
public:
    // The whole stream (header and packed codes) for the data. Codes are
    // emitted as the dictionary grows, with no limit; the code width is the
    // smallest that holds the largest code of the final dictionary. Raises
    // Exception for empty data (a stream needs one code at least) and for data
    // larger than TLZW::LargestOutputSize.
    static QByteArray Compress(QByteArrayView data);
};
