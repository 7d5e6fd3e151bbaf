/*
 * Copies the bytes in front of Padding zero bytes and restarts reading at bit 0.
 */
#include "library/Bits.h"

#include <cstring>

void TBitStream::SetData(QByteArrayView bytes)
{
    FData = QByteArray(bytes.size() + Padding, '\0');
    if (!bytes.isEmpty())
        std::memcpy(FData.data(), bytes.data(), size_t(bytes.size()));
    FLength = bytes.size();
    FPosition = 0;
}
