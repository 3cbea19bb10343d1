/*
 * Stacks banners, a notice, the folder cards or an empty-state text, and the add controls, and
 * keeps them in step with the AppModel. The constructor builds the fixed frame once and ties model
 * signals to the render methods, which read the model afresh and redraw their own part. Banners
 * are thrown away and rebuilt when their state differs; cards are matched by folder id and reused,
 * so what they hold survives. Clicks go out through MainWindowActions or the model, and the tab
 * redraws only when a model signal answers.
 */
#include "app/main_window/FoldersTab.h"

#include "app/main_window/FolderCard.h"
#include "app/main_window/MainWindowActions.h"
#include "app/main_window/NewFolderSheet.h"
#include "app/views/FolderAccessBanner.h"
#include "app/views/ModelBanner.h"
#include "app/views/NoticeSlot.h"
#include "app/views/ReadinessBanner.h"
#include "app/views/SymbolIcon.h"
#include "app/views/ViewStyle.h"
#include "core/model/Strings.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orrinel {
namespace {

constexpr int cardListRightMargin = 14;

} // namespace

using ViewStyle::qt;

// The order of the addWidget calls is the order on screen, and shownStack() repeats it by hand:
// moving a part here means moving it there too.
FoldersTab::FoldersTab(AppModel& model, MainWindowActions& actions, QWidget* parent)
    : QWidget(parent), m_model(model), m_actions(actions) {
    setObjectName("folders-tab");
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(12);

    m_banners = new QWidget(this);
    m_bannerLayout = new QVBoxLayout(m_banners);
    // The cards keep room on their right for the list's scroll bar: the banners end where the cards end.
    m_bannerLayout->setContentsMargins(0, 0, cardListRightMargin, 0);
    m_bannerLayout->setSpacing(12);
    m_stack->addWidget(m_banners);

    m_noticeSlot = new NoticeSlot(this);
    m_stack->addWidget(m_noticeSlot);

    m_empty = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(0, 8, 0, 0);
    emptyColumn->setSpacing(10);
    m_emptyTitle = new QLabel(m_empty);
    m_emptyTitle->setObjectName("no-folders");
    QFont titleFont = font();
    // Scaled from the inherited font: a 13-point base gives a 20-point title, and other sizes keep
    // that ratio.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 20.0 / 13.0);
    titleFont.setWeight(QFont::DemiBold);
    m_emptyTitle->setFont(titleFont);
    m_emptyExplanation = new QLabel(m_empty);
    m_emptyExplanation->setWordWrap(true);
    ViewStyle::setTextColor(m_emptyExplanation, ViewStyle::secondaryText(palette()));
    emptyColumn->addWidget(m_emptyTitle);
    emptyColumn->addWidget(m_emptyExplanation);
    m_stack->addWidget(m_empty);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName("folder-list");
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(m_scroll);
    m_cardLayout = new QVBoxLayout(list);
    m_cardLayout->setContentsMargins(0, 0, cardListRightMargin, 4);
    m_cardLayout->setSpacing(10);
    // The stretch is always the last item, so the layout position of a card equals its folder's
    // index; renderFolders() relies on that.
    m_cardLayout->addStretch();
    m_scroll->setWidget(list);
    m_stack->addWidget(m_scroll, 1);

    m_addControls = new QWidget(this);
    auto* addColumn = new QVBoxLayout(m_addControls);
    addColumn->setContentsMargins(0, 2, 0, 0);
    addColumn->setSpacing(6);
    m_add = new QPushButton(m_addControls);
    m_add->setObjectName("add-folder");
    m_add->setDefault(true);
    m_add->setAutoDefault(false);
    m_add->setMinimumHeight(30);
    m_add->setIcon(SymbolIcon::icon("plus", palette()));
    connect(m_add, &QPushButton::clicked, this, [this] { m_actions.chooseFolder(); });
    m_addCaption = new QLabel(m_addControls);
    m_addCaption->setFont(ViewStyle::caption(font()));
    ViewStyle::setTextColor(m_addCaption, ViewStyle::secondaryText(palette()));
    addColumn->addWidget(m_add, 0, Qt::AlignLeft);
    addColumn->addWidget(m_addCaption);
    m_stack->addWidget(m_addControls);

    m_spacer = new QWidget(this);
    m_spacer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // Spacer and scroll area have the same stretch factor, and renderFolders() shows just one of
    // them. With no folders the spacer takes the free height below the add controls; otherwise the
    // list takes it and pushes them to the bottom.
    m_stack->addWidget(m_spacer, 1);

    const auto banners = [this] { renderBanners(); };
    connect(&m_model, &AppModel::readinessChanged, this, banners);
    connect(&m_model, &AppModel::workByFolderChanged, this, banners);
    connect(&m_model, &AppModel::availabilityChanged, this, banners);
    connect(&m_model, &AppModel::foldersWithoutAccessChanged, this, banners);
    const auto notice = [this] { renderNotice(); };
    connect(&m_model, &AppModel::noticeChanged, this, notice);
    connect(&m_model, &AppModel::noticeScopeChanged, this, notice);
    connect(&m_model, &AppModel::foldersChanged, this, [this] {
        renderBanners();
        renderFolders();
    });
    // Walks m_cards when it is called, so cards made after this connection are refreshed too.
    const auto cards = [this] {
        for (const auto& [id, card] : m_cards) {
            card->refresh();
        }
    };
    connect(&m_model, &AppModel::workByFolderChanged, this, cards);
    connect(&m_model, &AppModel::readinessChanged, this, cards);
    connect(&m_model, &AppModel::settingsChanged, this, [this, cards] {
        renderBanners();
        renderTexts();
        cards();
    });
    connect(&m_model, &AppModel::pendingFolderChanged, this, [this] { renderSheet(); });

    // The signals report later changes only; the first drawing has to be asked for.
    renderBanners();
    renderNotice();
    renderTexts();
    renderFolders();
}

// A field being edited commits as it goes and the model may announce the result: this tab, half taken
// apart, no longer listens.
FoldersTab::~FoldersTab() {
    // The children are deleted in QWidget's destructor, when m_cards and the other members are
    // already gone, and Qt would drop these connections only after that. A signal sent by a card
    // on its way out would otherwise run a render method on dead members.
    disconnect(&m_model, nullptr, this, nullptr);
}

void FoldersTab::renderTexts() {
    const std::string& language = m_model.settings().language;
    m_emptyTitle->setText(qt(Strings::noFoldersYet(language)));
    m_emptyExplanation->setText(qt(Strings::noFoldersExplanation(language)));
    m_add->setText(qt(Strings::addFolderEllipsis(language)));
    m_add->setAccessibleName(m_add->text());
    m_addCaption->setText(qt(Strings::subfoldersIncluded(language)));
}

void FoldersTab::renderBanners() {
    BannerState state = Banners::stateFrom(m_model);
    // m_bannerState starts out empty and an empty optional equals no state, so the first call
    // always builds. Later signals that leave the state as it was end here.
    if (m_bannerState == state) {
        return;
    }
    m_bannerState = state;
    // Banners hold no state of their own: they are made again from the values.
    while (QLayoutItem* item = m_bannerLayout->takeAt(0)) {
        // A layout item does not own its widget: both have to be deleted.
        delete item->widget();
        delete item;
    }
    const std::string& language = state.language;
    m_bannerLayout->addWidget(new ReadinessBanner(
        state.readiness, state.queued, language,
        [this] {
            // Copied at the moment of the click, not when the banner was made, so settings changed
            // in between are kept and just this one field differs.
            Settings settings = m_model.settings();
            settings.renamesOnBatteryToo = true;
            m_model.applySettings(settings, [this] { m_model.pump(); });
        },
        [this] { m_model.setPaused(false); }, m_banners));
    m_bannerLayout->addWidget(new ModelBanner(state.availability, language, m_banners));
    for (const WatchedFolder& folder : Banners::foldersWithoutAccess(state)) {
        // The folder is captured by value, since the local state it was taken from is gone by the
        // time of a click.
        m_bannerLayout->addWidget(new FolderAccessBanner(
            folder, language, [this, folder] { m_actions.repickFolder(folder); }, m_banners));
    }
    // A banner without a box has nothing to say and is hidden. The container goes too when none is
    // shown, or the stack would keep its spacing for an empty strip. The cast holds only while
    // nothing but BannerViews is put in this layout.
    bool anyShown = false;
    for (int i = 0; i < m_bannerLayout->count(); ++i) {
        auto* banner = static_cast<BannerView*>(m_bannerLayout->itemAt(i)->widget());
        banner->setVisible(banner->box() != nullptr);
        anyShown = anyShown || banner->box() != nullptr;
    }
    m_banners->setVisible(anyShown);
}

void FoldersTab::renderNotice() {
    const bool ours = m_model.noticeScope() == AppModel::NoticeScope::folders;
    // A notice with another scope counts as none here, which also clears one this tab showed
    // before.
    m_noticeSlot->setNotice(ours ? m_model.notice() : std::nullopt);
}

// Cards still wanted move from m_cards to kept, so what remains in m_cards afterwards belongs to
// folders that left the list. With cards A, B, C and the new list C, A: C is at 2, not 0, and is
// moved to the front; A is then already at 1 and stays; B is left over and deleted.
void FoldersTab::renderFolders() {
    const std::vector<WatchedFolder>& folders = m_model.folders();
    std::map<Uuid, FolderCard*> kept;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const WatchedFolder& folder = folders[i];
        const int index = static_cast<int>(i);
        FolderCard* card = nullptr;
        if (const auto found = m_cards.find(folder.id); found != m_cards.end()) {
            card = found->second;
            m_cards.erase(found);
            card->update(folder, index);
        } else {
            card = new FolderCard(m_model, m_actions, folder, index, m_cardLayout->parentWidget());
            card->show();
        }
        kept.emplace(folder.id, card);
        // In the list's order, before the closing stretch; a card already in place stays where it is.
        if (m_cardLayout->indexOf(card) != index) {
            m_cardLayout->removeWidget(card);
            m_cardLayout->insertWidget(index, card);
        }
    }
    for (const auto& [id, card] : m_cards) {
        m_cardLayout->removeWidget(card);
        delete card;
    }
    m_cards = std::move(kept);

    const bool empty = folders.empty();
    m_empty->setVisible(empty);
    m_spacer->setVisible(empty);
    m_scroll->setVisible(!empty);
    // With 19 folders one more can be added; at 20 the button goes grey.
    m_add->setEnabled(folders.size() < folderLimit);
}

// The sheet follows the id of the pending folder. From X to none it closes, from X to Y it closes
// and a new one opens in the same call, and a change that keeps the id leaves the open sheet
// alone.
void FoldersTab::renderSheet() {
    const auto& pending = m_model.pendingFolder();
    if (m_sheet && (!pending || pending->id != m_sheet->pending().id)) {
        NewFolderSheet* closing = m_sheet;
        // Cleared before dismiss(), so a call that comes back here while the sheet closes does not
        // close it twice. deleteLater() then lets handlers of the sheet that are still running
        // finish first.
        m_sheet = nullptr;
        closing->dismiss();
        closing->deleteLater();
    }
    if (pending && !m_sheet) {
        m_sheet = new NewFolderSheet(m_model, m_actions, *pending, this);
        m_sheet->open();
    }
}

// Null for an unknown id. The card stays owned by the tab and is deleted once its folder leaves
// the list, so the pointer is not for keeping.
FolderCard* FoldersTab::card(const Uuid& folderID) const {
    const auto found = m_cards.find(folderID);
    return found == m_cards.end() ? nullptr : found->second;
}

std::vector<QWidget*> FoldersTab::shownStack() const {
    std::vector<QWidget*> shown;
    for (int i = 0; i < m_bannerLayout->count(); ++i) {
        QWidget* banner = m_bannerLayout->itemAt(i)->widget();
        // isHidden() asks for the widget's own flag, where isVisible() would be false for
        // everything while the tab itself is not on screen.
        if (!banner->isHidden()) {
            shown.push_back(banner);
        }
    }
    if (NoticeLine* line = m_noticeSlot->line()) {
        shown.push_back(line);
    }
    if (!m_empty->isHidden()) {
        shown.push_back(m_emptyTitle);
    }
    if (!m_scroll->isHidden()) {
        for (int i = 0; i < m_cardLayout->count(); ++i) {
            // The closing stretch is an item without a widget and is passed over.
            if (QWidget* card = m_cardLayout->itemAt(i)->widget()) {
                shown.push_back(card);
            }
        }
    }
    shown.push_back(m_add);
    return shown;
}

} // namespace orrinel
