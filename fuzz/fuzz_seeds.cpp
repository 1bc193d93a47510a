// Writes the seed inputs of the fuzz targets into <folder>/{cdx,dbf,memo}: index files of
// a few shapes, a container and its memo file, all made by the program's own writers.
#include "data/cdx_file.h"
#include "data/container.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace {

// Counts a short write as a failure as well as a failed open. An existing file at the path is
// emptied first.
bool save(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Makes a tag whose keys carry record numbers from 1 upwards. Number keys run from -5, so seeds
// hold negative, zero and positive values.
data::CdxTag tag(const char* name, int keyLength, int keys, bool character) {
    data::CdxTag t;
    t.name = name;
    t.expression = QByteArray(name).toLower();
    t.keyLength = keyLength;
    t.characterKey = character;
    for (int i = 0; i < keys; ++i) {
        // Scatters the values by i * 37 % 101 and leaves blank tails of different lengths. With
        // key length 20, i = 1 gives "37" seven times, 14 characters, then 6 blanks; i = 0 gives
        // seven zeros and 13 blanks.
        QByteArray key = character ? QByteArray::number(i * 37 % 101).repeated(keyLength / 3 + 1).left(keyLength - i % 4)
                                         .leftJustified(keyLength, ' ', true)
                                   : data::cdx::numericKey(double(i) - 5);
        t.keys.emplace_back(key, std::uint32_t(i + 1));
    }
    // The scattered values come out of order, while a tree is walked by key and then by record,
    // which is how these pairs compare.
    std::sort(t.keys.begin(), t.keys.end());
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (const char* sub : {"cdx", "dbf", "memo"}) out.mkpath(QLatin1String(sub));
    bool ok = save(out.filePath(QStringLiteral("cdx/empty.cdx")), data::cdx::build({tag("EMPTY", 10, 0, true)}));
    ok = ok && save(out.filePath(QStringLiteral("cdx/two-tags.cdx")),
                    data::cdx::build({tag("NOMER", 8, 12, false), tag("KOD", 20, 5, true)}));
    // With 200-byte keys an interior node holds (512 - 12) / 208 = 2 children, so the six leaves
    // of these 20 keys need interior levels of 3, 2 and 1 nodes.
    ok = ok && save(out.filePath(QStringLiteral("cdx/three-levels.cdx")), data::cdx::build({tag("NAMEP", 200, 20, true)}));

    // A free table with a field of every fixed kind the reader decodes.
    {
        const std::vector<data::FieldDeclaration> fields = {{"name", 'C', 12}, {"summa", 'N', 15, 2}, {"dats", 'D', 8}, {"flag", 'L', 1},
                                                     {"id", 'I', 4}, {"ratio", 'B', 8, 2}, {"cash", 'Y', 8}, {"stamp", 'T', 8}};
        data::DbfHeader h = data::dbf::makeHeader(fields, 0, {});
        // Must match the number of records appended below, since buildHeader gets its count from
        // here.
        h.recordCount = 2;
        QByteArray records;
        for (int r = 0; r < 2; ++r) {
            QByteArray record = data::dbf::blankRecord(h);
            const std::vector<data::Value> values = {data::Value("ООО Ромашка"), data::Value(data::Decimal(-123456, 2)),
                                                     data::Value(QDate(2024, 1, 31)), data::Value(true), data::Value(-2068),
                                                     data::Value(0.25), data::Value(data::Decimal(15000, 4)),
                                                     data::Value(QDateTime(QDate(2024, 1, 1), QTime(15, 25, 24)))};
            // Fills the first record only. The second stays as blankRecord made it, so the seed
            // also holds blank fields of every kind.
            for (std::size_t i = 0; r == 0 && i < values.size(); ++i)
                ok = ok && data::dbf::encode(h, h.fields[i], values[i], record.data(), nullptr).ok();
            records += record;
        }
        ok = ok && save(out.filePath(QStringLiteral("dbf/types.dbf")), data::dbf::buildHeader(h) + records + QByteArray(1, '\x1a'));
    }

    const QString temp = out.filePath(QStringLiteral("container"));
    out.mkpath(QStringLiteral("container"));
    const std::vector<data::ContainerTable> tables = {
        {QStringLiteral("regist"), {{"nomer", 'N', 10, 0}, {"dats", 'D', 8, 0}, {"avans", 'L', 1, 0}}, {{"NOMER", "nomer"}}}};
    const data::Status s = data::container::create(data::FileSystem::real(), temp, QStringLiteral("journal"), tables);
    ok = ok && s.ok();
    // QFile::copy does not replace an existing file, so the three target names must be free;
    // otherwise the run ends with status 1.
    ok = ok && QFile::copy(temp + QStringLiteral("/journal.dbc"), out.filePath(QStringLiteral("dbf/journal.dbc")));
    ok = ok && QFile::copy(temp + QStringLiteral("/journal.dct"), out.filePath(QStringLiteral("memo/journal.dct")));
    ok = ok && QFile::copy(temp + QStringLiteral("/journal.dcx"), out.filePath(QStringLiteral("cdx/journal.dcx")));
    // Runs after a failure too, so the working folder does not stay among the seeds.
    QDir(temp).removeRecursively();
    if (!ok) std::fprintf(stderr, "fuzz_seeds: could not write the seeds\n");
    return ok ? 0 : 1;
}
