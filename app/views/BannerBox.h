#pragma once

#include "app/views/Banners.h"
#include "app/views/RoundedPanel.h"

#include <functional>

namespace orrinel {

class SymbolView;

// The banners' shared frame: the symbol beside a column of texts and buttons, in a lightly filled rounded
// box that spans the width it is given. A button calls `onAction` with its row's action.
class BannerBox : public RoundedPanel {
public:
    BannerBox(const BannerContent& content, std::function<void(BannerRow::Action)> onAction,
              QWidget* parent = nullptr);

    SymbolView* symbol() const { return m_symbol; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyPalette();

    SymbolView* m_symbol;
    std::vector<QWidget*> m_secondary;
};

// A banner view: its box when there is something to explain, else nothing at all (hidden, taking no space).
// The window re-creates it whenever what it passes changes.
class BannerView : public QWidget {
public:
    BannerView(const std::optional<BannerContent>& content, std::function<void(BannerRow::Action)> onAction,
               QWidget* parent);

    // None while the banner renders nothing.
    BannerBox* box() const { return m_box; }

private:
    BannerBox* m_box = nullptr;
};

} // namespace orrinel
