// The container reader on arbitrary files: opening, iterating, unpacking every
// cell and looking cells up must end in data or an EDataContainerError, never
// in a crash or a read out of bounds.

#include "library/FileContainer.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray image(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        TMemoryDataContainerReadOnly container(QStringLiteral("/nonexistent/Data.container"), image);
        QStringList names;
        try {
            for (bool more = container.First(); more; more = container.Next()) {
                names << container.Cell().Name();
                try {
                    container.Cell().Unpack();
                } catch (const EDataContainerError &) { }
            }
        } catch (const EDataContainerError &) { }
        names << QStringLiteral("bins.xml") << QStringLiteral("./Tags/x.png");
        for (const QString &name : names) {
            QByteArray cellData;
            try {
                if (container.GetCellData(name, cellData) && container.Cell().Unpacked()
                    && container.Cell().Data().size() != cellData.size())
                    __builtin_trap();
            } catch (const EDataContainerError &) { }
        }
    } catch (const EDataContainerError &) { }
    return 0;
}
