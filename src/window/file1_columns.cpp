// The metrics refresh and the insertion command.
#include <QAbstractListModel>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ColumnInsertion.h"
#include "EdgeMode.h"
#include "Fields.h"
#include "InsertionPasses.h"
#include "PositionComboBox.h"
#include "QtCodePage.h"
#include "TextRules.h"
#include "file1.h"

namespace {

// ---- The refresh ------------------------------------------------------------------------------

// The position list's items "", "1", ... "MaxCol", made up as they are asked for: a document
// with one very long line would otherwise cost a stored item per column at every refill.
class ColumnListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : rows_;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return index.row() == 0 ? QString() : QString::number(index.row());
    }

    // What the combo box's clear() asks for: every row at once.
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override {
        if (parent.isValid() || row != 0 || count != rows_ || count == 0)
            return false;
        beginRemoveRows({}, 0, rows_ - 1);
        rows_ = 0;
        endRemoveRows();
        return true;
    }

    // Adds "", "1", ... up to lastColumn to the emptied list, as one insertion of rows.
    void Fill(std::int32_t lastColumn) {
        beginInsertRows({}, 0, lastColumn);
        rows_ = lastColumn + 1;
        endInsertRows();
    }

private:
    int rows_ = 0;
};

ColumnListModel& ColumnList(QComboBox* box) {
    if (auto* model = dynamic_cast<ColumnListModel*>(box->model()))
        return *model;
    auto* model = new ColumnListModel(box);
    box->setModel(model);
    // A list of a million columns opens at once only when its rows need not be measured one
    // by one.
    if (auto* view = qobject_cast<QListView*>(box->view()))
        view->setUniformItemSizes(true);
    return *model;
}

// The longest line in UTF-16 code units, from the model's cache. The empty piece after a final
// line break is no line, but its length 0 cannot raise the maximum of a non-blank document.
std::int32_t LongestLineColumns(const EditorModel& document) {
    // MaxCol, one more, and the list's MaxCol + 1 rows must stay within an int32.
    constexpr std::int64_t kLongest = std::numeric_limits<std::int32_t>::max() - 2;
    return static_cast<std::int32_t>(std::min(document.MaxPieceUtf16Length(), kLongest));
}

QString CaretText(const CaretPos& caret) {
    return QString("[当前列：%1    当前行：%2]").arg(caret.column + 1).arg(caret.row + 1);
}

// ---- The insertion command ----------------------------------------------------------------------

// The content with the edge mode and MaxCol, read once as the command starts: a refresh that
// lands between two lines of the run does not move the padding's target.
text::Insertion ReadInsertion(const TForm1& form, std::string content) {
    return {
        std::move(content),
        {},
        EdgeModeFromText(text::Trim(ToCodePageBytes(CodePage::Gbk, form.ComboBox2->currentText()))),
        MaxCol};
}

std::string PositionText(const TForm1& form) {
    return text::Trim(ToCodePageBytes(CodePage::Gbk, form.ComboBox1->currentText()));
}

void ClearInputs(TForm1& form) {
    ClearField(form.Edit1);
    ClearField(form.ComboBox1->lineEdit());
    form.ComboBox2->setCurrentIndex(-1);
}

// bt_add and btnOK stay disabled while the command works; whatever ends it enables them
// again, a failure included.
// Disabling the focused button would send the focus on to the next control (where an arrow key
// would quietly change the edge mode); the focus comes back unless the user moved it meanwhile.
class CommandButtons {
public:
    explicit CommandButtons(TForm1& form) : form_(form), focusBefore_(form.focusWidget()) {
        SetEnabled(false);
        focusMovedTo_ = form_.focusWidget();
    }
    ~CommandButtons() { Enable(); }
    CommandButtons(const CommandButtons&) = delete;
    CommandButtons& operator=(const CommandButtons&) = delete;

    void Enable() {
        if (form_.bt_add->isEnabled())
            return;
        SetEnabled(true);
        if (focusBefore_ && focusBefore_ != focusMovedTo_ && form_.focusWidget() == focusMovedTo_)
            focusBefore_->setFocus();
    }

private:
    void SetEnabled(bool on) {
        form_.bt_add->setEnabled(on);
        form_.btnOK->setEnabled(on);
    }
    TForm1& form_;
    QPointer<QWidget> focusBefore_;
    QPointer<QWidget> focusMovedTo_;
};

// The columns of the position list; nothing when an item above maxCol was refused with its own
// text. An item that is no whole number ends the command.
std::optional<std::vector<std::int64_t>> AcceptedColumns(TForm1& form, const std::string& positions,
                                                         std::int32_t maxCol,
                                                         CommandButtons& buttons) {
    text::PositionList list = text::ReadPositionList(positions, maxCol);
    if (!list.aboveMaxCol)
        return std::move(list.columns);
    const QString message = "注意：所新增内容位置" +
                            FromCodePageBytes(CodePage::Gbk, *list.aboveMaxCol) + "大于最大列数！";
    form.Refuse(message, nullptr, "警告");
    buttons.Enable();
    form.ComboBox1->setFocus();
    return std::nullopt;
}

QString OverflowMessage(EdgeMode mode) {
    return mode == EdgeMode::FillInFront
               ? "注意：合并前补内容现已超出最大列,不予执行,请检查后重新输入！"
               : "注意：合并后补内容现已超出最大列,不予执行,请检查后重新输入！";
}

} // namespace

void TForm1::Timer1Timer() {
    if (mFile.IsBlank())
        return;
    MaxCol = LongestLineColumns(mFile) + 1;
    ShowFigures(QString::number(mFile.LineCount()), QString::number(MaxCol),
                CaretText(mFile.CaretPosition()));
    if (text::IsBlank(ToCodePageBytes(CodePage::Gbk, ComboBox1->currentText())) &&
        !ComboBox1->Composing()) {
        ComboBox1->clear();
        ColumnList(ComboBox1).Fill(MaxCol);
    }
}

std::int32_t TForm1::MultMax(const std::vector<std::int32_t>& values) {
    if (values.empty()) {
        CurrentPlatform().MessageBox(this, "MultMax:不能计算给定参数的最大值！", ApplicationTitle(),
                                     Platform::Icon::None);
        return 0;
    }
    return *std::max_element(values.begin(), values.end());
}

void TForm1::mFileChange() {
    if (!Timer1->isActive())
        Timer1->start();
}

void TForm1::bt_addClick() {
    std::optional<std::string> content = DocumentBytes(mFile.DocumentCodePage(), Edit1->text());
    if (!content)
        return;
    text::Insertion insertion = ReadInsertion(*this, std::move(*content));
    const std::string positions = PositionText(*this);
    if (text::IsBlank(insertion.content)) {
        Refuse("新增加的内容不能为空！", Edit1);
        return;
    }
    if (positions.empty() && insertion.mode == EdgeMode::None) {
        Refuse("新增加内容的位置不能为空！", ComboBox1);
        return;
    }
    CommandButtons buttons(*this);
    if (!positions.empty()) {
        auto columns = AcceptedColumns(*this, positions, insertion.maxCol, buttons);
        if (!columns)
            return;
        insertion.columns = std::move(*columns);
    }
    bool overflowed = false;
    {
        const EditTransaction edit(mFile);
        overflowed = !text::InsertIntoEveryLine(mFile, insertion, ProcessMessages);
        if (overflowed)
            Refuse(OverflowMessage(insertion.mode), nullptr);
    } // the edit ends: the editor follows
    ClearInputs(*this);
    buttons.Enable();
    if (overflowed)
        Edit1->setFocus();
}
