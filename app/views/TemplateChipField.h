#pragma once

#include "app/views/TemplatePart.h"
#include "core/naming/DateStyle.h"
#include "core/naming/NameToken.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QMenu;
class QMimeData;
class QToolButton;

namespace orrinel {

class FlowLayout;
class TemplateChip;

// Edits a name template as a row of chips, one per placeholder or piece of literal text, with an add-field
// menu, a context menu per chip, keyboard moves, drag reordering and a line showing the name the template
// would produce. The text is the embedder's: it sets it with setTemplateText and hears every edit through
// templateEdited; the editor keeps no parsed copy and never rejects a template.
class TemplateChipField : public QWidget {
    Q_OBJECT
public:
    explicit TemplateChipField(QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setLanguage(std::string language);
    void setDateStyle(DateStyle style);
    // The template that applies while this one is empty (a folder falls back to the template of Settings).
    // With one, the empty box names it instead of saying that nothing is renamed.
    void setInheritedTemplate(std::optional<std::string> inheritedTemplate);
    const std::string& language() const { return m_language; }

    const std::string& templateText() const { return m_template; }
    // Shows a template the embedder holds; no edit is announced and the text is kept as it is.
    void setTemplateText(std::string text);

    // The name the parts give for the sample values, joined with one space as they are.
    static std::string previewName(const std::vector<TemplatePart>& parts, DateStyle style);
    // The list with the part at `from` moved to `to`; unchanged unless both lie within it and differ.
    static std::vector<TemplatePart> move(std::vector<TemplatePart> parts, std::ptrdiff_t from,
                                          std::ptrdiff_t to);
    // What an embedder stores for an edited override: none when the template has no parts, so that an emptied
    // editor falls back to the inherited template instead of storing an empty one that renames nothing.
    static std::optional<std::string> storedOverride(std::string_view templateText);
    // The empty box's text under an inherited template: "As set in Settings: {sender} {title}".
    static std::string inheritedPlaceholder(std::string_view inheritedTemplate, std::string_view language);

    // Edits: each parses the template, changes the parts and writes them back normalised, even when nothing
    // changed.
    void appendToken(NameToken token);
    void removePart(std::ptrdiff_t position);
    void moveLeft(std::ptrdiff_t position);
    void moveRight(std::ptrdiff_t position);

    // The context menu of the chip at `position`, parented to this editor; the caller shows it.
    QMenu* makeContextMenu(std::ptrdiff_t position);
    QMenu* addFieldMenu() const { return m_addMenu; }
    // The chip widget at a position; none beyond the parts.
    TemplateChip* chipAt(std::ptrdiff_t position) const;

    // Dragging. A drag starts on a chip (startDrag runs QDrag's own event loop); its data carries this
    // editor's key, and only such data is taken by this editor's chips. The state is cleared when the drag
    // ends, wherever it was dropped.
    const std::optional<TemplatePart>& dragging() const { return m_dragging; }
    void startDrag(TemplateChip* source);
    // Marks the chip's part as dragged and gives the drag's data (the caller owns it); none for a chip that
    // is not shown.
    QMimeData* beginDrag(TemplateChip* source);
    void endDrag();
    bool acceptsDrag(const QMimeData* data) const;
    void dropEntered(std::ptrdiff_t position);
    void performDrop();

    static constexpr const char* chipMimeType = "application/x-orrinel-template-chip";

Q_SIGNALS:
    void templateEdited(const std::string& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyPalette();
    void edit(std::vector<TemplatePart> parts);
    void render();
    void renderChips(const std::vector<TemplatePart>& parts);
    void rebuildAddFieldMenu();
    void focusChip(std::ptrdiff_t position);

    std::string m_language;
    DateStyle m_dateStyle = DateStyle::isoDayLast;
    std::optional<std::string> m_inheritedTemplate;
    std::string m_template;
    std::optional<TemplatePart> m_dragging;
    QByteArray m_dragKey;
    QPointer<TemplateChip> m_dragSource;

    QLabel* m_label;
    QWidget* m_box;
    QLabel* m_placeholder;
    QWidget* m_chipArea;
    FlowLayout* m_flow;
    QToolButton* m_addButton;
    QMenu* m_addMenu;
    QWidget* m_previewRow;
    QLabel* m_producesLabel;
    QLabel* m_preview;
    std::vector<TemplateChip*> m_chips;
    std::vector<QPointer<TemplateChip>> m_parked; // chips no longer shown, kept until a drag ends
};

} // namespace orrinel
