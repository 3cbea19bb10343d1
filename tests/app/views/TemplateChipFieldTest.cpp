/*
 * Drives a TemplateChipField as its embedder and its user would, and checks the FlowLayout
 * arithmetic on its own. Template text goes in through setTemplateText and comes apart into chips.
 * Edits by button, menu, key or drag come back through templateEdited as normalised text, which
 * Editor collects in order. Tests therefore compare three views of one state: the visible chips,
 * templateText() and the list of writes. Drags need a beginDrag before the events and an endDrag
 * after them, and deferred deletions are flushed by hand because no event loop runs between the
 * steps.
 */
#include "app/views/TemplateChipField.h"

#include "app/views/FlowLayout.h"
#include "app/views/TemplateChip.h"
#include "tests/app/views/support/QtApplication.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orrinel {
namespace {

// An editor in a window, with the template it was last given by an edit, as an embedder's binding would hold.
struct Editor {
    // The signal is connected after the initial text is set, so written holds nothing from the
    // setup and a test can compare it with its own edits alone.
    explicit Editor(std::string text, std::string language = "en",
                    std::optional<std::string> inherited = std::nullopt) {
        field.setLanguage(std::move(language));
        field.setInheritedTemplate(std::move(inherited));
        field.setTemplateText(std::move(text));
        QObject::connect(&field, &TemplateChipField::templateEdited,
                         [this](const std::string& edited) { written.push_back(edited); });
        field.resize(420, field.sizeHint().height());
        field.show();
    }

    // Walks chip-0, chip-1 and so on and stops at the first number that is absent or hidden, so
    // the names must be numbered without gaps in template order. Hidden chips, such as one kept
    // alive during a drag, do not count. isVisibleTo asks relative to the field, so the answer
    // does not depend on whether the window itself is on screen.
    std::vector<std::string> chipTexts() const {
        std::vector<std::string> texts;
        for (int i = 0;; ++i) {
            auto* chip = field.findChild<TemplateChip*>(QStringLiteral("chip-%1").arg(i));
            if (!chip || !chip->isVisibleTo(&field)) {
                return texts;
            }
            texts.push_back(chip->part().text());
        }
    }
    // A hidden placeholder reads as an empty string, which lets a test check with one comparison
    // that it is gone.
    QString placeholder() const {
        auto* label = field.findChild<QLabel*>("template-placeholder");
        return label->isVisibleTo(&field) ? label->text() : QString();
    }
    // The preview line, or none while it is hidden.
    std::optional<std::string> preview() const {
        auto* label = field.findChild<QLabel*>("template-preview");
        // The label's parent is asked, not the label: the row around it is what gets shown or
        // hidden.
        if (!label->parentWidget()->isVisibleTo(&field)) {
            return std::nullopt;
        }
        return label->text().toStdString();
    }
    // Plays a drag entering the centre of a chip, and on request the drop there. The chip is
    // looked up once, before the enter event, so the drop goes to the same widget even when
    // entering has already reordered the parts. The events only borrow data; the caller keeps it
    // alive and deletes it.
    void sendDrag(int chip, QMimeData* data, bool drop = false) {
        TemplateChip* target = field.chipAt(chip);
        const QPoint centre = target->rect().center();
        // Straight to the chip: through the application the events would leave the drag manager pointing at
        // chips that later tests have destroyed.
        QObject* receiver = target;
        QDragEnterEvent enter(centre, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        // event() is public in QObject but protected in QWidget, hence the base pointer; the
        // virtual call still ends in the chip's own handler.
        receiver->event(&enter);
        if (drop) {
            QDropEvent dropEvent(centre, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
            receiver->event(&dropEvent);
        }
    }

    TemplateChipField field;
    std::vector<std::string> written;
};

TEST(TemplateChipField, ShowsChipsAndThePreviewWithoutRewritingTheText) {
    Editor editor("{Date}_{ Title }");
    // Parsing lowers the case of a field name and trims the blanks inside its braces, while the
    // raw text stays as given until an edit.
    EXPECT_EQ(editor.chipTexts(), (std::vector<std::string>{"{date}", "_", "{title}"}));
    EXPECT_EQ(editor.field.templateText(), "{Date}_{ Title }");
    EXPECT_TRUE(editor.written.empty());
    auto* chip = editor.field.findChild<TemplateChip*>("chip-0");
    EXPECT_TRUE(chip->part().isToken());
    EXPECT_FALSE(editor.field.findChild<TemplateChip*>("chip-1")->part().isToken());
    EXPECT_NE(editor.field.findChild<QToolButton*>("remove-chip-2"), nullptr);
    EXPECT_EQ(editor.field.findChild<QToolButton*>("remove-chip-2")->accessibleName(), "Remove field");
    // Parts are joined with one space, so the "_" that touched both fields in the text stands
    // apart in the preview.
    EXPECT_EQ(editor.preview(), "2026-07-14 _ Rechnung");

    // The first edit writes the normalised form with the edit applied.
    editor.field.appendToken(NameToken::sender);
    EXPECT_EQ(editor.written, (std::vector<std::string>{"{date} _ {title} {sender}"}));
    EXPECT_EQ(editor.field.templateText(), "{date} _ {title} {sender}");
}

TEST(TemplateChipField, TemplatesThatShowNoChips) {
    // None of these holds a field name or any literal text: blank braces, a lone closing brace and
    // plain spaces all parse to no parts.
    for (const std::string text : {"", "{ }", "{}", "}", "  "}) {
        SCOPED_TRACE(text);
        Editor editor(text);
        EXPECT_TRUE(editor.chipTexts().empty());
        EXPECT_EQ(editor.placeholder(), "No fields yet. With none, nothing is renamed.");
        EXPECT_EQ(editor.preview(), std::nullopt);
    }
    // A brace that is never closed drops the rest of the text from there on; what came before it
    // stays, trimmed.
    Editor unclosed("Invoice {date");
    EXPECT_EQ(unclosed.chipTexts(), std::vector<std::string>{"Invoice"});
    // An unknown name becomes a literal that keeps its braces, so it survives in the text without
    // counting as a field.
    Editor unknown("{foo}");
    EXPECT_EQ(unknown.chipTexts(), std::vector<std::string>{"{foo}"});
    EXPECT_FALSE(unknown.field.chipAt(0)->part().isToken());
}

// An empty per-folder template falls back to the one of Settings: the box says so instead of claiming that
// nothing is renamed, and emptying it is stored as no override.
TEST(TemplateChipField, EmptyEditorNamesTheInheritedTemplate) {
    Editor editor("", "en", "{sender} {title}");
    EXPECT_EQ(editor.placeholder(), "As set in Settings: {sender} {title}");
    EXPECT_EQ(editor.preview(), std::nullopt);

    // Choosing a field starts from nothing: the inherited template is not copied in.
    QMenu* menu = editor.field.addFieldMenu();
    menu->actions().at(0)->trigger();
    EXPECT_EQ(editor.written, std::vector<std::string>{"{date}"});
    EXPECT_EQ(editor.chipTexts(), std::vector<std::string>{"{date}"});
    EXPECT_EQ(editor.placeholder(), QString());

    // Text that parses to no parts counts as empty too: " { } " is stored as no override, just
    // like "".
    EXPECT_EQ(TemplateChipField::storedOverride(""), std::nullopt);
    EXPECT_EQ(TemplateChipField::storedOverride(" { } "), std::nullopt);
    EXPECT_EQ(TemplateChipField::storedOverride("{date}"), "{date}");
    EXPECT_EQ(TemplateChipField::inheritedPlaceholder("{date}", "de"), "Wie in den Einstellungen: {date}");
}

TEST(TemplateChipField, PreviewUsesTheSampleValuesAndTheDateStyle) {
    struct Case {
        std::string text;
        DateStyle style;
        std::string expected;
    };
    // The style changes {date} alone: under dotted the date reads 14.07.2026, while the digits
    // inside the {original} sample stay as they are.
    const std::vector<Case> cases = {
        {"{sender} {title}", DateStyle::isoDayLast, "Swisscom Rechnung"},
        {"{date} {title}", DateStyle::dotted, "14.07.2026 Rechnung"},
        {"{date} {title}", DateStyle::isoDayLast, "2026-07-14 Rechnung"},
        {"{amount} {kind} {subject} {original}", DateStyle::dotted,
         "CHF 79.90 PDF Mobile Abo Scan_20260714_0031"},
        // Literals are joined as they are: no tidying.
        {"{date}_{title} .", DateStyle::isoDayLast, "2026-07-14 _ Rechnung ."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case runs twice: through the static function, and through a live editor whose style
        // is set after its text, so the setter must refresh a preview that is already shown.
        EXPECT_EQ(TemplateChipField::previewName(TemplatePart::parse(c.text), c.style), c.expected);
        Editor editor(c.text);
        editor.field.setDateStyle(c.style);
        EXPECT_EQ(editor.preview(), c.expected);
    }
}

TEST(TemplateChipField, AddFieldMenuListsEveryFieldAndDisablesThoseInUse) {
    Editor editor("{date} {title}");
    auto* button = editor.field.findChild<QToolButton*>("add-field");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->accessibleName(), "Add field");
    const auto actions = editor.field.addFieldMenu()->actions();
    // An assertion that stops the test, since the loop below indexes seven actions.
    ASSERT_EQ(actions.size(), 7);
    const std::vector<std::string> names = {"date",   "title", "sender",  "subject",
                                            "amount", "kind",  "original"};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(actions[i]->objectName().toStdString(), "add-field-" + names[i]);
        // A field can be added once: {date} and {title} are in the template, so theirs are the two
        // disabled entries.
        EXPECT_EQ(actions[i]->isEnabled(), names[i] != "date" && names[i] != "title");
        // The item widget follows its action's state, so a disabled item cannot be clicked.
        auto* item = qobject_cast<QWidgetAction*>(actions[i])->defaultWidget();
        EXPECT_EQ(item->isEnabled(), actions[i]->isEnabled());
    }
    // An entry's text carries the token, its sample and, after a line break, the help, all in one
    // action text.
    EXPECT_EQ(actions[2]->text().toStdString(),
              "{sender}  ·  Swisscom\nWho it came from. Empty for a photograph.");
    // The date's sample stays the same whatever the date style.
    editor.field.setDateStyle(DateStyle::dotted);
    EXPECT_TRUE(editor.field.addFieldMenu()->actions()[0]->text().startsWith("{date}  ·  2026-07-14\n"));

    // A field removed becomes available again; the menu's help follows the language.
    editor.field.removePart(0);
    // Part 0 was {date}. addFieldMenu() is called again after each change, so the actions looked
    // at match the current template and language.
    EXPECT_TRUE(editor.field.addFieldMenu()->actions()[0]->isEnabled());
    editor.field.setLanguage("fr");
    EXPECT_TRUE(editor.field.addFieldMenu()->actions()[0]->text().endsWith(
        "La date du document, sinon la prise de vue."));
    // The button found at the start is still the same widget here; a language change renames it in
    // place.
    EXPECT_EQ(button->accessibleName(), "Ajouter un champ");
}

TEST(TemplateChipField, ContextMenuMovesAndRemoves) {
    struct Enabled {
        int position;
        bool left;
        bool right;
    };
    Editor editor("{date} _ {title}");
    // The first part cannot go left and the last cannot go right; of three parts, only the middle
    // one has both moves.
    for (const Enabled e : {Enabled{0, false, true}, Enabled{1, true, true}, Enabled{2, true, false}}) {
        SCOPED_TRACE(e.position);
        // The menu belongs to the caller, so each one is held in a unique_ptr.
        std::unique_ptr<QMenu> menu(editor.field.makeContextMenu(e.position));
        const auto actions = menu->actions();
        ASSERT_EQ(actions.size(), 4);
        EXPECT_EQ(actions[0]->text(), "Move left");
        EXPECT_EQ(actions[0]->isEnabled(), e.left);
        EXPECT_EQ(actions[1]->text(), "Move right");
        EXPECT_EQ(actions[1]->isEnabled(), e.right);
        EXPECT_TRUE(actions[2]->isSeparator());
        EXPECT_EQ(actions[3]->text(), "Remove field");
    }
    {
        // With a single part, position 0 is both the first and the last, so neither move is
        // offered.
        Editor single("{date}");
        std::unique_ptr<QMenu> menu(single.field.makeContextMenu(0));
        EXPECT_FALSE(menu->actions()[0]->isEnabled());
        EXPECT_FALSE(menu->actions()[1]->isEnabled());
    }

    std::unique_ptr<QMenu> menu(editor.field.makeContextMenu(0));
    menu->actions()[1]->trigger(); // move right
    EXPECT_EQ(editor.field.templateText(), "_ {date} {title}");
    // Each menu acts on the position it was made for, so a new one is made after every edit. The
    // first move left "_ {date} {title}", so position 2 is now {title}, and moving it left gives
    // "_ {title} {date}". Position 0 is then "_", the part removed last.
    menu.reset(editor.field.makeContextMenu(2));
    menu->actions()[0]->trigger(); // move left
    EXPECT_EQ(editor.field.templateText(), "_ {title} {date}");
    menu.reset(editor.field.makeContextMenu(0));
    menu->actions()[3]->trigger(); // remove
    EXPECT_EQ(editor.field.templateText(), "{title} {date}");
    EXPECT_EQ(editor.chipTexts(), (std::vector<std::string>{"{title}", "{date}"}));
    EXPECT_EQ(editor.written,
              (std::vector<std::string>{"_ {date} {title}", "_ {title} {date}", "{title} {date}"}));
}

TEST(TemplateChipField, EditsOutsideTheListChangeNothingButStillWriteTheNormalisedText) {
    Editor editor("{Date}  x");
    editor.field.removePart(5);
    editor.field.moveLeft(0);
    editor.field.moveRight(1);
    // With two parts, index 5 does not exist, part 0 has nothing to its left and part 1 nothing to
    // its right. Each call still emits once, which makes three equal writes; the doubled space and
    // the capital are gone from the first one on.
    EXPECT_EQ(editor.written, (std::vector<std::string>{"{date} x", "{date} x", "{date} x"}));
    const auto moved = [](std::string_view text, std::ptrdiff_t from, std::ptrdiff_t to) {
        return TemplatePart::serialise(TemplateChipField::move(TemplatePart::parse(text), from, to));
    };
    // The target is the index the part has in the finished list: moving "a" from 0 to 2 puts it
    // last. An index outside the list, such as -1 or 2 with two parts, returns the parts
    // unchanged.
    EXPECT_EQ(moved("a {date} {title}", 0, 2), "{date} {title} a");
    EXPECT_EQ(moved("a {date} {title}", 2, 0), "{title} a {date}");
    EXPECT_EQ(moved("a {date} {title}", 1, 1), "a {date} {title}");
    EXPECT_EQ(moved("a {date}", -1, 0), "a {date}");
    EXPECT_EQ(moved("a {date}", 1, 2), "a {date}");
}

TEST(TemplateChipField, RemoveButtonsAndTheLastChip) {
    Editor editor("{sender} {title}");
    QTest::mouseClick(editor.field.findChild<QToolButton*>("remove-chip-0"), Qt::LeftButton);
    EXPECT_EQ(editor.field.templateText(), "{title}");
    // Removing the first chip renumbers the rest, so remove-chip-0 now belongs to {title}. The
    // button is looked up again instead of keeping the earlier pointer.
    QTest::mouseClick(editor.field.findChild<QToolButton*>("remove-chip-0"), Qt::LeftButton);
    EXPECT_EQ(editor.field.templateText(), "");
    EXPECT_EQ(editor.written.back(), "");
    EXPECT_TRUE(editor.chipTexts().empty());
    EXPECT_EQ(editor.placeholder(), "No fields yet. With none, nothing is renamed.");
    // Discarded chips are deleted later, not at once. Without a running event loop those deletions
    // have to be sent by hand before the children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(editor.field.findChildren<TemplateChip*>().size(), 0);
}

TEST(TemplateChipField, KeyboardMovesKeepFocusOnTheMovedChip) {
    Editor editor("{date} {sender} {title}");
    // A widget has keyboard focus only inside the active window, so without this the focus checks
    // would fail.
    QApplication::setActiveWindow(&editor.field);
    editor.field.chipAt(1)->setFocus();
    ASSERT_TRUE(editor.field.chipAt(1)->hasFocus());

    // Keys go to whichever widget has the focus, not to a remembered chip, so the later presses
    // work only if focus followed the part that moved.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(editor.field.templateText(), "{sender} {date} {title}");
    EXPECT_TRUE(editor.field.chipAt(0)->hasFocus());

    // {sender} goes from position 0 to 1 and then to 2, so the second press relies on the focus
    // set by the first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(editor.field.templateText(), "{date} {title} {sender}");
    EXPECT_TRUE(editor.field.chipAt(2)->hasFocus());
    // At the end there is nowhere to go; the text is still written back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(editor.field.templateText(), "{date} {title} {sender}");

    // Delete removes the focused part, here {sender} at position 2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(editor.field.templateText(), "{date} {title}");
    EXPECT_EQ(editor.field.chipAt(1)->part().text(), "{title}");
}

TEST(TemplateChipField, DragReordersInPlaceAndKeepsTheDraggedChip) {
    Editor editor("{date} {sender} {title}");
    // QPointer turns null when the chip is destroyed, which lets the test see when that happens.
    QPointer<TemplateChip> source = editor.field.chipAt(2);
    // beginDrag records the drag and returns its data without starting a QDrag, so the events can
    // be sent one by one. The caller owns the data.
    std::unique_ptr<QMimeData> data(editor.field.beginDrag(source));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), "2");
    // The drag remembers the part itself. The "2" in the data is where it started and no longer
    // fits once the chips have been reordered.
    EXPECT_EQ(editor.field.dragging(), TemplatePart::token(NameToken::title));

    // Passing over chips rewrites the template before anything is dropped.
    editor.sendDrag(1, data.get());
    // {title} goes from index 2 to index 1, the place of the chip entered, and {sender} shifts
    // right.
    EXPECT_EQ(editor.field.templateText(), "{date} {title} {sender}");
    editor.sendDrag(0, data.get());
    EXPECT_EQ(editor.field.templateText(), "{title} {date} {sender}");
    // Entering the chip that already holds the dragged part changes nothing.
    editor.sendDrag(0, data.get());
    // Three enter events but two writes: a drag resting on its own part must not emit again and
    // again.
    EXPECT_EQ(editor.written.size(), 2u);
    // The embedder shortens the template mid-drag: the chip the drag started on stays alive.
    editor.field.setTemplateText("{date}");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(source.isNull());
    EXPECT_FALSE(source->isVisible());
    editor.field.setTemplateText("{title} {date} {sender}");

    // The template was set back with {title} first, so entering chip 1 moves it from 0 to 1. The
    // drop then ends the drag state.
    editor.sendDrag(1, data.get(), /*drop=*/true);
    EXPECT_EQ(editor.field.templateText(), "{date} {title} {sender}");
    EXPECT_EQ(editor.field.dragging(), std::nullopt);
    editor.field.endDrag();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The template still has three parts, so the pointer going null shows that the chip kept for
    // the drag is not one of those in use.
    EXPECT_TRUE(source.isNull());
}

TEST(TemplateChipField, DraggedPartIsFoundByEqualityFirstMatch) {
    Editor editor("x {date} x");
    std::unique_ptr<QMimeData> data(editor.field.beginDrag(editor.field.chipAt(2)));
    editor.sendDrag(1, data.get());
    // The first "x" moves, not the second one that was picked up.
    EXPECT_EQ(editor.field.templateText(), "{date} x x");
    editor.field.endDrag();
}

// A drag that ended outside the editor must not leave it ready to reorder on the next text dragged across it.
TEST(TemplateChipField, TakesOnlyDragsThatStartedInItAndForgetsThemWhenTheyEnd) {
    Editor editor("{date} {sender} {title}");
    Editor other("{date} {sender} {title}");

    std::unique_ptr<QMimeData> ours(editor.field.beginDrag(editor.field.chipAt(2)));
    std::unique_ptr<QMimeData> theirs(other.field.beginDrag(other.field.chipAt(2)));
    QMimeData foreignText;
    // The same text that beginDrag writes for chip 2, so a matching text alone must not be enough
    // to be accepted.
    foreignText.setText("2");
    editor.sendDrag(0, &foreignText, true);
    editor.sendDrag(0, theirs.get(), true);
    EXPECT_EQ(editor.field.templateText(), "{date} {sender} {title}");
    // Refused drops leave the editor's own drag open; they do not end it.
    EXPECT_EQ(editor.field.dragging(), TemplatePart::token(NameToken::title));

    // The drag ends elsewhere: no drop reached a chip.
    editor.field.endDrag();
    EXPECT_EQ(editor.field.dragging(), std::nullopt);
    // Even the editor's own data is refused once its drag has ended, so data left over from an
    // earlier drag cannot reorder anything.
    editor.sendDrag(0, ours.get(), true);
    editor.sendDrag(0, &foreignText, true);
    EXPECT_EQ(editor.field.templateText(), "{date} {sender} {title}");
    EXPECT_TRUE(editor.written.empty());

    // A whole drag through QDrag: here it ends at once, and the state goes with it.
    editor.field.startDrag(editor.field.chipAt(1));
    EXPECT_EQ(editor.field.dragging(), std::nullopt);
    other.field.endDrag();
}

TEST(FlowLayout, MeasuresRowsForATableOfWidths) {
    const std::vector<QSize> chips = {{50, 20}, {30, 22}, {70, 20}, {40, 18}};
    struct Case {
        std::optional<int> width;
        QSize expected;
    };
    // Without a width each chip adds its own spacing, the last one too: 190 + 24 = 214. With a
    // width, that width is returned as given, even when the chips need less or more. At 86 the
    // first two chips fit exactly; at 85 they part, and four rows of 20, 22, 20 and 18 with three
    // gaps make 98.
    const std::vector<Case> cases = {
        // No width: one row, the end of it with one trailing spacing.
        {std::nullopt, {50 + 30 + 70 + 40 + 4 * 6, 22}},
        {1000, {1000, 22}},
        // 50+6+30 = 86 fits; 92+70 = 162 passes 150: the third chip starts row two.
        {150, {150, 22 + 6 + 20}},
        {86, {86, 22 + 6 + 20 + 6 + 18}},
        {85, {85, 20 + 6 + 22 + 6 + 20 + 6 + 18}},
        // Narrower than any chip: each stands alone on its row and overflows it.
        {10, {10, 20 + 6 + 22 + 6 + 20 + 6 + 18}},
        {0, {0, 20 + 6 + 22 + 6 + 20 + 6 + 18}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width.value_or(-1));
        EXPECT_EQ(FlowLayout::sizeThatFits(chips, c.width, 6), c.expected);
    }
    // No chips give no size at all, so the trailing spacing comes from chips and is not a fixed
    // extra.
    EXPECT_EQ(FlowLayout::sizeThatFits({}, std::nullopt, 6), QSize(0, 0));
}

TEST(FlowLayout, PlacesItemsLeftToRightInsideTheBounds) {
    const std::vector<QSize> chips = {{50, 20}, {30, 22}, {70, 20}, {200, 18}};
    // The bounds run from x = 10 to 160. The second chip starts at 10 + 50 + 6 = 66.
    const auto places = FlowLayout::placements(chips, QRect(10, 5, 150, 100), 6);
    ASSERT_EQ(places.size(), 4u);
    EXPECT_EQ(places[0], QRect(10, 5, 50, 20));
    EXPECT_EQ(places[1], QRect(66, 5, 30, 22));
    // 102 + 70 = 172 passes the right edge at 160.
    EXPECT_EQ(places[2], QRect(10, 33, 70, 20));
    // Wider than the bounds: a row of its own, overflowing it.
    EXPECT_EQ(places[3], QRect(10, 59, 200, 18));

    // The layout itself reports height for width and places its widgets that way.
    QWidget host;
    auto* flow = new FlowLayout(6, &host);
    std::vector<QWidget*> widgets;
    for (const QSize size : chips) {
        auto* widget = new QWidget(&host);
        // A fixed size makes the layout measure each widget at exactly the size in the table, so
        // the places worked out above can be compared directly.
        widget->setFixedSize(size);
        flow->addWidget(widget);
        widgets.push_back(widget);
    }
    EXPECT_TRUE(flow->hasHeightForWidth());
    // Rows of 22, 20 and 18 with two gaps make 72. The origin of the bounds plays no part in the
    // height.
    EXPECT_EQ(flow->heightForWidth(150), 22 + 6 + 20 + 6 + 18);
    // The host is never shown, so nothing else would run the layout; the geometry is set by hand.
    flow->setGeometry(QRect(10, 5, 150, 100));
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        EXPECT_EQ(widgets[i]->geometry(), places[i]);
    }
}

TEST(TemplateChipField, Screenshots) {
    for (const std::string shot : {"en", "fr", "de", "en-dark"}) {
        // The first two letters are the language, so "en-dark" gives "en" and its suffix only
        // picks the palette.
        const std::string language = shot.substr(0, 2);
        QWidget window;
        window.setWindowTitle("editor");
        auto* column = new QVBoxLayout(&window);
        auto* filled = new TemplateChipField(&window);
        filled->setLabel(language == "de" ? "Dokumente" : language == "fr" ? "Documents" : "Documents");
        filled->setLanguage(language);
        filled->setDateStyle(DateStyle::dotted);
        filled->setTemplateText("{date} {sender} Rechnung – {title} {foo} {amount} {kind} {original}");
        // The three editors show the three states side by side: chips with a preview, empty with
        // an inherited template, and empty with none.
        auto* empty = new TemplateChipField(&window);
        empty->setLabel("Photos");
        empty->setLanguage(language);
        empty->setInheritedTemplate("{date} {title}");
        auto* none = new TemplateChipField(&window);
        none->setLabel("Invoices");
        none->setLanguage(language);
        column->addWidget(filled);
        column->addWidget(empty);
        column->addWidget(none);
        window.resize(380, window.sizeHint().height());
        if (shot.ends_with("-dark")) {
            window.setPalette(testing::darkPalette());
        }
        window.show();
        QApplication::processEvents();
        // Chips wrap, so the height depends on the width and is asked for again once the window
        // has been laid out. heightForWidth returns -1 when the layout has no such dependency; the
        // size hint then serves instead.
        window.resize(380, window.heightForWidth(380) > 0 ? window.heightForWidth(380)
                                                          : window.sizeHint().height());
        QApplication::processEvents();
        const auto folder = testing::screenshotFolder();
        EXPECT_TRUE(
            window.grab().save(QString::fromStdString((folder / ("chip-editor-" + shot + ".png")).string())));
        QMenu* menu = filled->addFieldMenu();
        // The menus are grabbed without being opened, so they must be given their full size first.
        menu->adjustSize();
        EXPECT_TRUE(menu->grab().save(
            QString::fromStdString((folder / ("add-field-menu-" + shot + ".png")).string())));
        std::unique_ptr<QMenu> context(filled->makeContextMenu(0));
        context->adjustSize();
        EXPECT_TRUE(
            context->grab().save(QString::fromStdString((folder / ("chip-menu-" + shot + ".png")).string())));
    }
}

} // namespace
} // namespace orrinel

namespace orrinel {
namespace {

// The two-line items are widgets inside the menu: they must still answer the mouse and the keyboard.
TEST(TemplateChipField, AddFieldMenuAnswersTheMouseAndTheKeyboard) {
    Editor editor("{date}");
    QMenu* menu = editor.field.addFieldMenu();

    // popup() returns at once, unlike exec(), so the test can go on to send events to the open
    // menu.
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    auto* title = qobject_cast<QWidgetAction*>(menu->actions()[1])->defaultWidget();
    // The click goes to the item's own widget, which covers its place in the menu. It has to
    // trigger the action and also close the menu.
    QTest::mouseClick(title, Qt::LeftButton, {}, title->rect().center());
    EXPECT_EQ(editor.field.templateText(), "{date} {title}");
    EXPECT_FALSE(menu->isVisible());

    // A click on a disabled item does nothing and leaves the menu open.
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    auto* date = qobject_cast<QWidgetAction*>(menu->actions()[0])->defaultWidget();
    // {date} has been in use from the start, so its item is disabled and the template stays as it
    // was.
    QTest::mouseClick(date, Qt::LeftButton, {}, date->rect().center());
    EXPECT_EQ(editor.field.templateText(), "{date} {title}");

    // The first enabled item is sender; Down reaches it, Return chooses it.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(editor.field.templateText(), "{date} {title} {sender}");
    EXPECT_FALSE(menu->isVisible());
}

} // namespace
} // namespace orrinel
