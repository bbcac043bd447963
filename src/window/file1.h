#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EditorModel.h"
#include "Platform.h"
#include "TextFile.h"
#include "TrackPoint.h"

class BalloonHint;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class EditorView;
class PositionComboBox;

// The main window. Handlers keep the names of their control and event; their bodies live in
// file1*.cpp by subject: window and exit (file1.cpp), files (file1_files.cpp), column editing
// (file1_columns.cpp), context menu and text commands (file1_menu.cpp), hint and maker labels
// (file1_hint.cpp).
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Controls, by their names.
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9;
    QLabel *Label10, *Label11, *Label12, *Label13, *Label14, *Label15, *Label16, *Label17;
    QLabel *Label18, *Image1;
    QLineEdit *fileName, *fileDir, *Edit1, *Edit2, *Edit3;
    QPushButton *btnOK, *btnOpen, *btnAppend, *btnClose, *Buttonopentxt, *bt_add, *Button1;
    PositionComboBox* ComboBox1;
    QComboBox* ComboBox2;
    EditorModel mFile;     // the document
    EditorView* mFileView; // its view on the window (object name "mFile")
    EditorModel memo_deal; // the hidden scratch editor of the line repairs
    QMenu* PopupMenu1;
    QTimer *Timer1, *Timer2;
    Platform::FontChoice FontDialog1; // the font last chosen in the font dialog
    Platform::SaveDialog SaveDialog1; // its file name carries over between uses
    // The questions of the commands that work every N lines, each showing its last answer.
    Platform::EveryNLines JoinEveryNDialog{"每N行合并", "分隔符", 'S', 1000, ","};
    Platform::EveryNLines InsertEveryNDialog{"每N行插入", "插入行", 'L', 1000, "GO"};

    // Window and exit (file1.cpp).
    void FormCreate();
    void FormCloseQuery(bool& canClose);
    void FormClose();
    void btnCloseClick();
    void KillSelf();
    // Refused input: a warning box owned by the window, then the focus to the control to be
    // corrected (nullptr: the caller moves it later).
    void Refuse(const QString& message, QWidget* focus, const QString& title = "注意");

    // Files (file1_files.cpp).
    void ButtonopentxtClick();
    void fileNameDblClick();
    // The dropped files' paths, as their bytes.
    void WMDropFiles(const std::vector<std::string>& paths);
    void btnOpenClick();
    void btnOKClick();
    void N12Click();

    // Column editing (file1_columns.cpp).
    void Timer1Timer();
    std::int32_t MultMax(const std::vector<std::int32_t>& values);
    void mFileChange();
    void bt_addClick();

    // Context menu and text commands (file1_menu.cpp). Each entry's caption, access key, handler
    // and undo rule are one row of the command table there; the menu is built from it.
    void mFileMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
    void mFileContextKey(QPoint screenPos);
    void mFileDblClick();
    void N6Click();
    void N1Click();
    void N2Click();
    void N3Click();
    void N7Click();
    void N4Click();
    void N5Click();
    void N11Click();
    void N10Click();
    void N9Click();
    void N14Click();
    void F1Click();
    void N15Click();
    void H1Click();
    void N13Click();
    void N21Click();
    void N22Click();
    void N23Click();
    void N24Click();
    void N16Click();
    void J1Click();
    void N17Click();
    void N18Click();
    void N19Click();
    void N20Click();
    void N8Click();
    void SqlDoubleQuotesClick();
    void SqlRemoveDuplicatesClick();
    void SqlJoinEveryNClick();
    void SqlInsertEveryNClick();
    void Button1Click();

    // Balloon hint and maker labels (file1_hint.cpp).
    void QiPaoShowMessage(QWidget* target, const QString& text, const QString& title, int icon,
                          int time, int horizontalShift, int verticalShift);
    void ComboBox1DropDown();
    void Timer2Timer();
    void Label14MouseMove();
    void Label14MouseLeave();
    void Label14DblClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void CreatePopupMenu();
    void ConnectHandlers();
    void FitLabelsToCaptions();
    void LayOutFigures();
    void ShowFigures(const QString& lineCount, const QString& maxCol, const QString& caret);
    // Files (file1_files.cpp).
    void OpenPath(const std::string& path, const std::string& shownName);
    bool LoadFileDir();
    std::string FileDirPath() const;
    bool MayOverwrite(const std::string& target, bool documentsPath);
    void NoteSaved(const std::string& target);

    hint::ColourGenerator labelColours_;    // Timer2Timer's colours, the same at every start
    std::unique_ptr<BalloonHint> lastHint_; // hidden, for a screen reader still asking about it
    // The file the document came from, as loaded or last saved there.
    textfile::LoadReport documentFile_;
    // The bytes of the path fileDir shows: a name that is not UTF-8 is shown read as GBK.
    std::string fileDirBytes_;
    // A load is under way: it lets the window answer, but no other load or save may start.
    bool loading_ = false;
};

// The main window, from its construction until FormCloseQuery.
extern TForm1* Form1;
// The maximum column of the last refresh that found a non-blank document (0 before).
extern std::int32_t MaxCol;
