#include "law/current_law.h"

#include "data/database.h"
#include "data/dbf_format.h"
#include "data/table_rebuild.h"
#include "data/table.h"
#include "state/app_state.h"

#include <QByteArray>
#include <QFileInfo>

#include <vector>

namespace law {
namespace {

using data::Status;

bool hasField(const data::Table& nast) { return nast.fieldIndex(QLatin1String(kField)) >= 0; }

// The layout of `nast` with the field added at the end of its record, set to `on` in every
// record; the other fields keep their values, and every record its place.
Status withField(const data::Table& old, bool on, data::RebuildPlan& plan) {
    std::vector<QByteArray> names;  // the declarations point into these
    std::vector<data::FieldDeclaration> fields;
    names.reserve(old.fields().size() + 1);
    for (const data::Field& f : old.fields()) {
        if (f.isSystem()) continue;
        names.push_back(f.name.toLatin1());
        fields.push_back({names.back().constData(), f.type, f.length, f.decimals, f.flags});
    }
    fields.push_back({kField, 'L', 1, 0, 0});
    const data::DbfHeader layout = data::dbf::makeHeader(fields, 0, old.header().backlink);
    plan.header = data::dbf::buildHeader(layout);
    plan.orders.clear();
    plan.liveOnly = false;  // the settings stay in the record they were in
    const int field = layout.fieldIndex(QLatin1String(kField));
    const std::size_t offset = std::size_t(layout.fields[std::size_t(field)].offset);
    const char value = on ? 'T' : 'F';
    plan.each = [offset, value](std::uint32_t, const char*, char* to) { to[offset] = value; };
    return {};
}

Status notStored(const Status& why) {
    return Status::failure(QStringLiteral("Настройка «Ставки НДС и бланки по действующему закону» не сохранена: %1")
                               .arg(why.message()));
}

}  // namespace

bool currentLawIn(const data::Table& nast) {
    const int field = nast.fieldIndex(QLatin1String(kField));
    if (field < 0 || nast.recordCount() == 0) return false;
    return nast.record(1).value(field).toBool();
}

bool readCurrentLaw(data::Database& db) {
    const data::TableLease nast = db.table(u"nast");
    return nast && currentLawIn(*nast);
}

Status setCurrentLaw(data::Database& db, bool on, data::TableLease* held) {
    QString error;
    data::TableLease nast = db.table(u"nast", &error);
    if (!nast) return notStored(Status::failure(error));
    if (hasField(*nast)) {
        if (nast->readOnly()) return notStored(Status::failure(QStringLiteral("таблица nast открыта только для чтения.")));
        if (nast->recordCount() == 0) {
            if (Status s = nast->append({{QString::fromLatin1(kField), on}}); !s) return notStored(s);
            return {};
        }
        const std::uint32_t current = nast->atEnd() ? 0 : nast->position();
        nast->go(1);
        const Status s = nast->setValue(QLatin1String(kField), on);
        if (current != 0 && current != 1) nast->go(current);
        return s ? Status() : notStored(s);
    }
    if (!on) return {};  // no field: the setting is off already

    // The field is added: the table for exclusive use, a new file built beside the old one
    // and renamed over it, then the table opened again as before.
    nast.reset();
    if (held) held->reset();
    auto reopen = [&db, held] {
        if (held) *held = db.table(u"nast");
    };
    Status status;
    auto rebuilt = data::rebuildTable(db, u"nast", [on](const data::Table& old, data::RebuildPlan& plan) {
        return withField(old, on, plan);
    });
    if (!rebuilt) status = rebuilt.status();
    // Closed, so that the next use opens the file now in place (shared, as before).
    if (Status s = db.closeTable(u"nast"); !s && status) status = s;
    // The container lists the field too (it is brought up to date at the next start should
    // this fail; the setting is stored in any case).
    Status described = status ? db.describeInContainer(u"nast") : Status();
    reopen();
    if (!status) return notStored(status);
    if (!described)
        return Status::succeededWithNote(QStringLiteral("Описание таблицы nast в контейнере journal.dbc не обновлено: %1")
                                             .arg(described.message()));
    return {};
}

Status setCurrentLaw(state::Session& session, bool on, data::TableLease* held) {
    if (!session.database) return notStored(Status::failure(QStringLiteral("база данных journal не открыта.")));
    if (Status s = setCurrentLaw(*session.database, on, held); !s) return s;
    session.currentLaw = on;
    return {};
}

}  // namespace law
