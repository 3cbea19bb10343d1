#pragma once

#include "app/views/KeptFocus.h"
#include "app/views/RowStack.h"
#include "core/foundation/Uuid.h"
#include "core/model/JournalEntry.h"

#include <QWidget>

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orrinel {

// The widgets a list of journal rows in a `RowStack` keeps, by entry id: the rows within reach of the view,
// the row holding the focus with its neighbours (which Tab and Shift+Tab reach), every row with a notice
// (taller than its shape says), and the first row of each shape not measured yet. `make(i)` makes row `i`;
// `retire` lets one go. Rows a little beyond reach are kept, so that scrolling to and fro does not make them
// again and again. Whether a row was made or let go.
template <typename Row, typename Make, typename Retire>
bool makeRowsNearView(const RowStack& list, const std::vector<JournalEntry>& entries,
                      const std::vector<int>& shapes, const std::map<Uuid, std::string>& notices,
                      std::map<Uuid, Row*>& rows, Make make, Retire retire) {
    const int reach = list.reach();
    const auto [first, end] = list.rowsWithin(reach);
    const auto [keptFirst, keptEnd] = list.rowsWithin(2 * reach);

    std::set<std::size_t> wanted;
    for (std::size_t i = first; i < end; ++i) {
        wanted.insert(i);
    }
    for (const auto& [id, made] : rows) {
        if (KeptFocus::isWithin(made)) {
            const auto focused = static_cast<std::size_t>(made->index());
            for (const std::size_t i : {focused, focused + 1, focused - 1}) {
                if (i < entries.size()) {
                    wanted.insert(i);
                }
            }
        }
    }
    std::set<int> measuring;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (notices.count(entries[i].id) != 0) {
            wanted.insert(i);
        } else if (!list.knowsHeightOf(shapes[i]) && measuring.insert(shapes[i]).second) {
            wanted.insert(i);
        }
    }

    bool changed = false;
    for (const std::size_t i : wanted) {
        if (rows.count(entries[i].id) == 0) {
            rows.emplace(entries[i].id, make(i));
            changed = true;
        }
    }
    for (auto it = rows.begin(); it != rows.end();) {
        const auto i = static_cast<std::size_t>(it->second->index());
        if (wanted.count(i) != 0 || (i >= keptFirst && i < keptEnd)) {
            ++it;
            continue;
        }
        retire(it->second);
        it = rows.erase(it);
        changed = true;
    }
    return changed;
}

// Lays the rows out and makes those near the view, in a few passes at most: the rows made in one are measured
// in the next, which may bring others within reach. `placeAgain` is set when the view moved meanwhile.
template <typename Row, typename Make, typename Retire>
void placeRowsNearView(RowStack& list, const std::vector<JournalEntry>& entries,
                       const std::vector<int>& shapes, const std::map<Uuid, std::string>& notices,
                       std::map<Uuid, Row*>& rows, bool& placeAgain, Make make, Retire retire) {
    for (int pass = 0; pass < 4; ++pass) {
        placeAgain = false;
        std::vector<RowStack::Slot> slots(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto made = rows.find(entries[i].id);
            const bool noticed = notices.count(entries[i].id) != 0;
            slots[i] = {made == rows.end() ? nullptr : made->second, noticed ? RowStack::unlike : shapes[i]};
        }
        list.setRows(std::move(slots));
        if (!makeRowsNearView(list, entries, shapes, notices, rows, make, retire) && !placeAgain) {
            break;
        }
    }
}

// Rows are made in any order as the view moves; Tab goes through them top to bottom all the same, from
// `previous` on. The last stop.
template <typename Row> QWidget* orderRowTabStops(const std::map<Uuid, Row*>& rows, QWidget* previous) {
    std::vector<const Row*> ordered;
    ordered.reserve(rows.size());
    for (const auto& [id, made] : rows) {
        ordered.push_back(made);
    }
    std::sort(ordered.begin(), ordered.end(),
              [](const Row* a, const Row* b) { return a->index() < b->index(); });
    for (const Row* made : ordered) {
        for (QWidget* stop : made->tabStops()) {
            QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    }
    return previous;
}

} // namespace orrinel
