/*
 * Makes the exchange file's identifier, either composed from the parties' numbers, the day and a
 * unique value, or taken from a file name the user chose.
 */
#include "einvoice/file_id.h"

#include <QFileInfo>

namespace einvoice {

QString fileIdFor(const Document& d, const QUuid& unique) {
    return QStringLiteral("ON_NSCHFDOPPR_%1_%2_%3_%4")
        .arg(d.buyer.inn + d.buyer.kpp, d.seller.inn + d.seller.kpp, d.formedOn.toString(QStringLiteral("yyyyMMdd")),
             unique.toString(QUuid::WithoutBraces));
}

QString fileIdOfPath(const QString& path) {
    // Only the last four characters are cut: "a.b.XML" gives "a.b", while "a.txt" is kept whole.
    const QString name = QFileInfo(path).fileName();
    return name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ? name.left(name.size() - 4) : name;
}

}  // namespace einvoice
