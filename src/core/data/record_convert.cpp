// The conversion of records from one table layout to another.
#include "data/record_convert.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace data {

RecordConverter::RecordConverter(const DbfHeader& from, const MemoFile* fromMemo, const DbfHeader& to, MemoFile* toMemo)
    : from_(from), fromMemo_(fromMemo), to_(to), toMemo_(toMemo), blank_(dbf::blankRecord(to)) {
    for (int b = 0; b < 256; ++b) {
        const char c = char(b);
        // Zero bytes and spaces both go in as an empty text, so a zero byte comes out as padding,
        // like a space.
        const QString text = b == 0 || b == ' ' ? QString() : from.codepage().decode(std::string_view(&c, 1));
        to.codepage().encodePadded(text, &recoded_[std::size_t(b)], 1);
    }
    const bool sameCodepage = from.codepage().id() == to.codepage().id();
    for (std::size_t i = 0; i < to.fields.size(); ++i) {
        const Field& t = to.fields[i];
        // Type '0' is the hidden column of null flags; its bits are numbered for its own table's
        // fields, so it is not carried over by name.
        if (t.type == '0') continue;
        const int fi = from.fieldIndex(t.name);
        if (fi < 0) continue;
        const Field& f = from.fields[std::size_t(fi)];
        if (f.type == '0') continue;
        bool same = false;
        if (f.type == t.type) {
            switch (t.type) {
            // The widths may differ: a C(10) copied into a C(20) fills the first 10 bytes, and the
            // blank record supplies the other 10.
            case 'C': same = sameCodepage && f.nullBit < 0; break;
            // Numbers are right-aligned, so a byte copy needs equal widths; N(8,2) into N(10,2)
            // goes by `plainNumber` instead.
            case 'N': case 'F': same = f.length == t.length && f.decimals == t.decimals && f.nullBit < 0; break;
            case 'D': case 'L': case 'I': case 'Y': case 'B': case 'T': same = f.nullBit < 0; break;
            // A memo field refers to a place in its own memo file, so its bytes would mean nothing
            // beside the target's.
            default: same = false;
            }
        }
        const bool recode = !same && f.type == 'C' && t.type == 'C' && f.nullBit < 0 && t.nullBit < 0 && !f.isBinary() &&
                            !t.isBinary() && !sameCodepage;
        const bool plainNumber = !same && (f.type == 'N' || f.type == 'F') && (t.type == 'N' || t.type == 'F') &&
                                 f.nullBit < 0 && t.nullBit < 0 && f.decimals == t.decimals;
        map_.push_back({fi, int(i), same, recode, plainNumber});
        longTexts_ = longTexts_ || f.isMemo() || t.isMemo();
    }
    identical_ = from.recordLength == to.recordLength && from.fields.size() == to.fields.size() && sameCodepage &&
                 to.nullFlagsField < 0;
    // The field counts are equal whenever this loop runs, which keeps both indexes in range.
    // Offsets count too, since the record is copied as one block.
    for (std::size_t i = 0; identical_ && i < to.fields.size(); ++i) {
        const Field& a = to.fields[i];
        const Field& b = from.fields[i];
        identical_ = a.name.compare(b.name, Qt::CaseInsensitive) == 0 && a.type == b.type && a.length == b.length &&
                     a.decimals == b.decimals && a.offset == b.offset && a.flags == b.flags && !a.isMemo();
    }
}

void RecordConverter::convert(const char* in, char* out, int& problems, QString& first) const {
    if (identical_) {
        if (out != in) std::memcpy(out, in, to_.recordLength);
        out[0] = ' ';
        return;
    }
    // This has to precede the fields: it clears what `out` held and supplies the padding around
    // short texts and numbers.
    std::memcpy(out, blank_.constData(), to_.recordLength);
    for (const Mapping& m : map_) {
        const Field& f = from_.fields[std::size_t(m.from)];
        const Field& t = to_.fields[std::size_t(m.to)];
        if (m.copyBytes) {
            const int n = std::min(f.length, t.length);
            std::memcpy(out + t.offset, in + f.offset, std::size_t(n));
            continue;
        }
        if (m.recode) {
            const int n = std::min(f.length, t.length);
            for (int k = 0; k < n; ++k) out[t.offset + k] = recoded_[std::uint8_t(in[f.offset + k])];
            continue;
        }
        if (m.plainNumber) {
            // Right-aligned as the field writes it; any other writing is decoded below.
            const std::string_view text = dbf::plainNumberText(in + f.offset, f.length, f.decimals);
            if (!text.empty() && text.size() <= std::size_t(t.length)) {
                // A text of 5 characters in a field of 10 starts at t.offset + 5.
                std::memcpy(out + t.offset + t.length - int(text.size()), text.data(), text.size());
                continue;
            }
        }
        const Value v = dbf::decode(from_, f, in, fromMemo_);
        // A failure does not stop the other fields. The count runs on across calls, so `first` is
        // set only if the caller starts `problems` at zero.
        if (Status s = dbf::encode(to_, t, v, out, toMemo_); !s) {
            if (problems++ == 0) first = s.message();
        }
    }
}

}  // namespace data
