#pragma once
// An electronic invoice file as a test sees it: validated with xmllint against the tax
// service's schema (the step is skipped, and says so, when the schema or xmllint is
// absent), and read back into its elements' attributes and texts.

#include "data/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QXmlStreamReader>
#include <QtTest>

namespace testing_support {

// Empty when the file passes (or the validation is skipped); else what xmllint said.
inline QString schemaFaults(const QString& path) {
    const QString schema = QStringLiteral(JOURNAL_EINVOICE_SCHEMA);
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (!QFileInfo::exists(schema) || xmllint.isEmpty()) {
        static bool told = false;
        if (!told) qWarning("Проверка по схеме пропущена: нет %s или xmllint", qPrintable(schema));
        told = true;
        return QString();
    }
    QProcess p;
    p.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--schema"), schema, path});
    p.waitForFinished(60000);
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return QString();
    return QString::fromUtf8(p.readAllStandardError()) + QStringLiteral(" (код ") + QString::number(p.exitCode()) + u')';
}

// The file read back: for each element name, the occurrences in document order; "Tag@Attr"
// gives that attribute of every occurrence joined by "|" (an absent one as "∅"), "Tag" the
// texts of the occurrences.
struct EinvoiceFile {
    QString declaration;  // the encoding the XML declaration names
    QMap<QString, QList<QXmlStreamAttributes>> elements;
    QMap<QString, QStringList> texts;
    QString error;

    QString attr(const QString& key) const {
        const QString tag = key.section(QLatin1Char('@'), 0, 0);
        const QString name = key.section(QLatin1Char('@'), 1);
        QStringList values;
        for (const QXmlStreamAttributes& a : elements.value(tag))
            values << (a.hasAttribute(name) ? a.value(name).toString() : QStringLiteral("∅"));
        return values.join(QLatin1Char('|'));
    }
    QString text(const QString& tag) const { return texts.value(tag).join(QLatin1Char('|')); }
    int count(const QString& tag) const { return int(elements.value(tag).size()); }
};

inline EinvoiceFile readEinvoice(const QString& path) {
    EinvoiceFile f;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        f.error = QStringLiteral("нет файла");
        return f;
    }
    const QByteArray bytes = file.readAll();
    const qsizetype end = bytes.indexOf("?>");
    f.declaration = QString::fromLatin1(bytes.left(end + 2));
    // The bytes are windows-1251 throughout; the reader gets them decoded.
    const QString text = data::Codepage::get(data::Codepage::Cp1251).decode(
        std::string_view(bytes.constData() + end + 2, std::size_t(bytes.size() - end - 2)));
    QXmlStreamReader xml(text);
    QString current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            current = xml.name().toString();
            f.elements[current].append(xml.attributes());
        } else if (xml.isCharacters() && !xml.isWhitespace()) {
            f.texts[current] << xml.text().toString();
        }
    }
    if (xml.hasError()) f.error = xml.errorString();
    return f;
}

}  // namespace testing_support
