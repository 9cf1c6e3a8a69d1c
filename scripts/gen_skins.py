#!/usr/bin/env python3
"""Writes the nine window skins (skin/skin01.qss ... skin09.qss) from one style sheet and nine
colour schemes, so that every skin styles the same widgets. Commit the result; the build copies
the files into the program folder's skin/.

    scripts/gen_skins.py
"""
import pathlib

# name, caption, colours
SCHEMES = [
    ("skin01", "银装素裹", dict(top1="#e9eef3", top2="#c3ccd6", toptext="#2a3644", accent="#6f8499",
                            window="#f3f5f7", side="#e3e8ed", border="#b3bdc8", head1="#f7f9fa",
                            head2="#dde3e9", mdi="#d3d9df", alt="#f4f6f8", hover="#edf1f5")),
    ("skin02", "蓝色妖娆", dict(top1="#0a3d8f", top2="#1f7ae0", toptext="#ffffff", accent="#1667d9",
                            window="#eef4fc", side="#d8e6f9", border="#8fb3e6", head1="#f1f6fd",
                            head2="#d6e5f9", mdi="#c1d5f1", alt="#f3f8fe", hover="#e3eefc")),
    ("skin03", "现代节奏", dict(top1="#23272e", top2="#454c57", toptext="#f5f5f5", accent="#e8731a",
                            window="#f0f1f3", side="#e2e4e8", border="#a9afb8", head1="#f6f7f8",
                            head2="#dcdfe3", mdi="#c7cbd1", alt="#f6f7f8", hover="#fbeee3")),
    ("skin04", "田野风光", dict(top1="#4f7f23", top2="#a3c14a", toptext="#ffffff", accent="#b98a12",
                            window="#f6f4e8", side="#e7ead2", border="#b5bd8c", head1="#fbfaf1",
                            head2="#e4e8c9", mdi="#d6dabb", alt="#fafaf1", hover="#f4efd9")),
    ("skin05", "钢铁战士", dict(top1="#2e363f", top2="#5f6b78", toptext="#e8edf2", accent="#46678a",
                            window="#e7eaed", side="#d1d6db", border="#8f99a4", head1="#eef0f2",
                            head2="#cdd2d7", mdi="#b2b9c1", alt="#f0f2f4", hover="#dfe5eb")),
    ("skin06", "绿色快车", dict(top1="#0c6b3f", top2="#23a862", toptext="#ffffff", accent="#17914f",
                            window="#eef8f2", side="#d6efe1", border="#8ccaa6", head1="#f2faf5",
                            head2="#d3eddd", mdi="#bde0ca", alt="#f3faf6", hover="#e0f3e8")),
    ("skin07", "蓝色情调", dict(top1="#33457f", top2="#6b7fc0", toptext="#ffffff", accent="#4f62ad",
                            window="#f0f2fa", side="#dde1f3", border="#a3acd6", head1="#f5f6fc",
                            head2="#dadef1", mdi="#c6cbe7", alt="#f5f6fc", hover="#e6e9f7")),
    ("skin08", "蔚蓝天空", dict(top1="#1383c9", top2="#62c3f2", toptext="#ffffff", accent="#118bd3",
                            window="#eef8fe", side="#d8effc", border="#8ccbed", head1="#f3fafe",
                            head2="#d3ebfa", mdi="#bde1f6", alt="#f3fafe", hover="#e2f3fd")),
    ("skin09", "略施粉黛", dict(top1="#b9507a", top2="#ec9cbb", toptext="#ffffff", accent="#c9577f",
                            window="#fdf3f7", side="#f8dfe9", border="#e0a9bf", head1="#fef7fa",
                            head2="#f5d9e5", mdi="#efcbd9", alt="#fef7fa", hover="#fbe9f0")),
]

SHEET = """/* 衡舟销售管理系统 窗口皮肤「{caption}」({name}.qss)
   The login window applies the chosen skin to the whole program at start. */

QMainWindow, QDialog {{ background: {window}; }}
QToolTip {{ background: #ffffff; color: #202020; border: 1px solid {border}; }}

QMenuBar {{ background: {side}; border-bottom: 1px solid {border}; }}
QMenuBar::item {{ background: transparent; padding: 4px 10px; }}
QMenuBar::item:selected {{ background: {accent}; color: #ffffff; }}
QMenu {{ background: #ffffff; border: 1px solid {border}; }}
QMenu::item {{ padding: 4px 28px 4px 22px; }}
QMenu::item:selected {{ background: {accent}; color: #ffffff; }}
QMenu::item:disabled {{ color: #9a9a9a; }}
QMenu::separator {{ height: 1px; background: {border}; margin: 3px 6px; }}

QStatusBar {{ background: {side}; border-top: 1px solid {border}; }}

QPushButton {{
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 {head2});
    border: 1px solid {border}; border-radius: 3px; padding: 3px 12px; min-height: 18px;
}}
QPushButton:hover {{ border-color: {accent}; background: {hover}; }}
QPushButton:pressed {{ background: {head2}; }}
QPushButton:default {{ border: 1px solid {accent}; }}
QPushButton:disabled {{ color: #9a9a9a; background: {window}; }}

QToolButton {{
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 {head2});
    border: 1px solid {border}; border-radius: 4px; padding: 3px;
}}
QToolButton:hover {{ border-color: {accent}; background: {hover}; }}
QToolButton:pressed, QToolButton:checked {{ background: {accent}; color: #ffffff; border-color: {accent}; }}

QLineEdit, QDateEdit, QSpinBox, QDoubleSpinBox, QTextEdit, QPlainTextEdit {{
    background: #ffffff; border: 1px solid {border}; border-radius: 2px; padding: 2px 3px;
    selection-background-color: {accent}; selection-color: #ffffff;
}}
QLineEdit:focus, QDateEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QTextEdit:focus,
QPlainTextEdit:focus {{ border-color: {accent}; }}
QLineEdit:read-only {{ background: {alt}; }}
QComboBox {{
    background: #ffffff; border: 1px solid {border}; border-radius: 2px; padding: 2px 3px;
    selection-background-color: {accent}; selection-color: #ffffff;
}}
QComboBox:focus {{ border-color: {accent}; }}
QComboBox QAbstractItemView {{ selection-background-color: {accent}; selection-color: #ffffff; }}
QCheckBox, QRadioButton {{ spacing: 5px; }}

QTableView, QTreeView, QListView {{
    background: #ffffff; alternate-background-color: {alt}; gridline-color: {border};
    border: 1px solid {border};
    selection-background-color: {accent}; selection-color: #ffffff;
}}
QHeaderView::section {{
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 {head1}, stop:1 {head2});
    border: 0; border-right: 1px solid {border}; border-bottom: 1px solid {border};
    padding: 3px 4px;
}}
QTableCornerButton::section {{ background: {head2}; border: 0; border-right: 1px solid {border};
    border-bottom: 1px solid {border}; }}

QTabWidget::pane {{ border: 1px solid {border}; background: #ffffff; top: -1px; }}
QTabBar::tab {{
    background: {side}; border: 1px solid {border}; border-bottom: 0;
    padding: 4px 12px; margin-right: 2px; border-top-left-radius: 3px; border-top-right-radius: 3px;
}}
QTabBar::tab:selected {{ background: #ffffff; color: {accent}; }}
QTabBar::tab:!selected:hover {{ background: {hover}; }}

QGroupBox {{ border: 1px solid {border}; border-radius: 4px; margin-top: 10px; padding-top: 4px; }}
QGroupBox::title {{ subcontrol-origin: margin; left: 8px; padding: 0 3px; color: {accent}; }}

QMdiArea {{ qproperty-background: {mdi}; }}

/* The main window */
#toppanel {{ background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 {top1}, stop:1 {top2}); }}
#toppanel QLabel {{ color: {toptext}; }}
#panelfunction {{ background: {side}; border-right: 1px solid {border}; }}
#panelfunction QToolButton {{ font-size: 11pt; }}
#PMAIN {{ background: #ffffff; }}
#PMAIN QToolButton {{ border-radius: 6px; }}
"""


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    out = root / "skin"
    out.mkdir(exist_ok=True)
    for name, caption, colours in SCHEMES:
        path = out / f"{name}.qss"
        path.write_text(SHEET.format(name=name, caption=caption, **colours), encoding="utf-8")
        print(path)


if __name__ == "__main__":
    main()
