/*
 * Joins the banner contents worked out in Banners to the widgets that show them. Each banner
 * constructor computes its content once, from the values it is given, and passes it to BannerView
 * with a handler for button presses. A handler receives the action of the pressed row and runs the
 * matching callback; the model banner passes an empty one. NoticeLine is a separate label that
 * takes its text colour from its parent's palette and works it out again when the parent or the
 * palette changes.
 */
#include "app/views/FolderAccessBanner.h"
#include "app/views/ModelBanner.h"
#include "app/views/NoticeLine.h"
#include "app/views/ReadinessBanner.h"
#include "app/views/ViewStyle.h"

#include <QEvent>

namespace orrinel {

namespace {

// Narrows a handler to one action: a press with another action is ignored, and so is the wanted
// one when the callback is empty.
std::function<void(BannerRow::Action)> calling(BannerRow::Action wanted, std::function<void()> action) {
    return [wanted, action = std::move(action)](BannerRow::Action pressed) {
        if (pressed == wanted && action) {
            action();
        }
    };
}

} // namespace

ReadinessBanner::ReadinessBanner(QueueReadiness readiness, int64_t queued, const std::string& language,
                                 std::function<void()> renameOnBattery, std::function<void()> resume,
                                 QWidget* parent)
    : BannerView(
          Banners::readiness(readiness, queued, language),
          [renameOnBattery = std::move(renameOnBattery),
           resume = std::move(resume)](BannerRow::Action pressed) {
              if (pressed == BannerRow::Action::renameOnBattery && renameOnBattery) {
                  renameOnBattery();
              } else if (pressed == BannerRow::Action::resume && resume) {
                  resume();
              }
          },
          parent) {}

ModelBanner::ModelBanner(ModelAvailability availability, const std::string& language, QWidget* parent)
    : BannerView(Banners::model(availability, language), {}, parent) {}

FolderAccessBanner::FolderAccessBanner(const WatchedFolder& folder, const std::string& language,
                                       std::function<void()> repick, QWidget* parent)
    : BannerView(Banners::folderAccess(folder, language),
                 calling(BannerRow::Action::repick, std::move(repick)), parent) {}

NoticeLine::NoticeLine(const std::string& text, QWidget* parent) : QLabel(ViewStyle::qt(text), parent) {
    setObjectName(QStringLiteral("notice"));
    setAccessibleName(this->text());
    // Plain text keeps characters such as < and & in a message as written instead of reading them
    // as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(ViewStyle::callout(font()));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    ViewStyle::setTextColor(this, ViewStyle::secondaryText(parent ? parent->palette() : palette()));
}

void NoticeLine::changeEvent(QEvent* event) {
    // A parent change is handled even when the label has just lost its parent, and then the
    // default palette is used; a palette change counts only while there is a parent to read from.
    if (event->type() == QEvent::ParentChange || (event->type() == QEvent::PaletteChange && parentWidget())) {
        // The text colour is worked out from the surrounding window's, not from our own overridden one.
        const QPalette surrounding = parentWidget() ? parentWidget()->palette() : QPalette();
        const QColor wanted = ViewStyle::secondaryText(surrounding);
        // Changing this label's palette sends another PaletteChange here. The comparison ends that
        // round, since the second pass finds the wanted colour already in place.
        if (palette().color(QPalette::WindowText) != wanted) {
            ViewStyle::setTextColor(this, wanted);
        }
    }
    QLabel::changeEvent(event);
}

} // namespace orrinel
