#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QString>

#include "EditorLayout.h"
#include "EditorModel.h"

// The colours of one paint of the editor.
struct EditorColors {
    QColor text;
    QColor selectionBack;
    QColor selectionText;
};

// Draws the model's pieces row by row: the text, the selection under it, stand-in boxes for
// bytes without a glyph, and the input method's preedit text at the caret. It reads only the
// part of each piece inside the clip.
class EditorPainter {
public:
    EditorPainter(const EditorModel& model, EditorLayout& layout, const EditorColors& colors,
                  const QString& preedit);

    // Row 0 shows piece `topRow`; a piece's x = 0 is at viewport x `originX`.
    void Paint(QPainter& p, const QRect& clip, LineIndex topRow, qreal originX);

private:
    struct LinePicture;

    void PaintPiece(QPainter& p, LineIndex piece, int y, const QRect& clip, qreal originX,
                    Offset selStart, Offset selEnd, Offset preeditAt);
    void DrawLine(QPainter& p, const LinePicture& picture, int y);
    void DrawStandIn(QPainter& p, qreal x, unsigned char byte, bool selected, int y);
    void DrawPreedit(QPainter& p, qreal x, int y);
    int LineHeight() const { return metrics_.LineHeight(); }

    const EditorModel& model_;
    EditorLayout& layout_;
    GlyphMetrics& metrics_;
    const EditorColors& colors_;
    const QString& preedit_;
};
