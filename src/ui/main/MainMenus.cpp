// The main window's menu bar, and what its buttons and menu items run.
#include "ui/dialogs/FrmAbout.h"
#include "ui/dialogs/FrmBufAddr.h"
#include "ui/dialogs/FrmLoad.h"
#include "ui/dialogs/FrmSave.h"
#include "ui/dialogs/FrmStore.h"
#include "ui/dialogs/FrmSum.h"
#include "ui/dialogs/FrmVersion.h"
#include "ui/main/FrmSumTool.h"
#include "ui/tools/FrmChecksum.h"
#include "ui/tools/FrmExport.h"
#include "ui/tools/FrmLoadAs.h"
#include "ui/tools/FrmPatch.h"
#include "ui/widgets/DialogWidgets.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace quillon::ui {

void FrmSumTool::buildMenus() {
    mnufile = menuBar()->addMenu(QStringLiteral("File(&F)"));
    mnufile->setObjectName(QStringLiteral("mnufile"));
    mnuload = Named(mnufile->addAction(QStringLiteral("Load")), "mnuload");
    mnusave = Named(mnufile->addAction(QStringLiteral("Save")), "mnusave");
    mnuexit = Named(mnufile->addAction(QStringLiteral("Exit")), "mnuexit");
    buildEditMenu();

    mnusetup = menuBar()->addMenu(QStringLiteral("Set Up(&S)"));
    mnusetup->setObjectName(QStringLiteral("mnusetup"));
    mnubufaddr = Named(mnusetup->addAction(QStringLiteral("Buffer Address")), "mnubufaddr");

    mnuview = menuBar()->addMenu(QStringLiteral("View(&V)"));
    mnuview->setObjectName(QStringLiteral("mnuview"));
    mnumap = Named(mnuview->addAction(QStringLiteral("&Memory Map")), "mnumap");
    mnuhexview = Named(mnuview->addAction(QStringLiteral("&Hex View")), "mnuhexview");

    mnutools = menuBar()->addMenu(QStringLiteral("Tools(&T)"));
    mnutools->setObjectName(QStringLiteral("mnutools"));
    mnuchecksum = Named(mnutools->addAction(QStringLiteral("&Checksum")), "mnuchecksum");
    mnuexport = Named(mnutools->addAction(QStringLiteral("&Export…")), "mnuexport");
    mnucompare = Named(mnutools->addAction(QStringLiteral("C&ompare…")), "mnucompare");
    mnuloadas = Named(mnutools->addAction(QStringLiteral("&Load As…")), "mnuloadas");
    mnupatch = Named(mnutools->addAction(QStringLiteral("&Patch…")), "mnupatch");
    // The image's steps come last in Tools, after the tools that work on it.
    mnutools->addSeparator();
    mnucopycommand =
        Named(mnutools->addAction(QStringLiteral("Cop&y as Command")), "mnucopycommand");
    // From every window but a modal dialog, as the Edit menu's items.
    mnucopycommand->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    mnucopycommand->setShortcutContext(Qt::ApplicationShortcut);
    mnureload = Named(mnutools->addAction(QStringLiteral("&Reload Files")), "mnureload");
    mnureload->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    mnuwatch = Named(mnutools->addAction(QStringLiteral("&Watch Files")), "mnuwatch");
    mnuwatch->setCheckable(true);

    mnuhelp = menuBar()->addMenu(QStringLiteral("Help(&H)"));
    mnuhelp->setObjectName(QStringLiteral("mnuhelp"));
    mnuversion = Named(mnuhelp->addAction(QStringLiteral("&Version")), "mnuversion");
    mnuabout = Named(mnuhelp->addAction(QStringLiteral("&About")), "mnuabout");
}

void FrmSumTool::connectCommands() {
    const auto openLoad = [this] { FrmLoad::open(context_); };
    const auto openSave = [this] { FrmSave::open(context_); };
    connect(cmdload, &QPushButton::clicked, this, openLoad);
    connect(mnuload, &QAction::triggered, this, openLoad);
    connect(cmdsave, &QPushButton::clicked, this, openSave);
    connect(mnusave, &QAction::triggered, this, openSave);
    connect(cmdbufsum, &QPushButton::clicked, this, [this] { FrmSum::open(context_); });
    connect(cmdblstore, &QPushButton::clicked, this, [this] { FrmStore::open(context_); });
    connect(mnubufaddr, &QAction::triggered, this, [this] { FrmBufAddr::open(context_); });
    connect(mnuchecksum, &QAction::triggered, this, [this] { FrmChecksum::open(context_); });
    connect(mnuexport, &QAction::triggered, this, [this] { FrmExport::open(context_); });
    connect(mnucompare, &QAction::triggered, this, &FrmSumTool::openCompare);
    connect(mnuloadas, &QAction::triggered, this, [this] { FrmLoadAs::open(context_); });
    connect(mnupatch, &QAction::triggered, this, [this] { FrmPatch::open(context_, this); });
    connect(mnuversion, &QAction::triggered, this, [this] { FrmVersion::open(context_); });
    connect(mnuabout, &QAction::triggered, this, [this] { FrmAbout::open(context_); });
    connect(mnuexit, &QAction::triggered, this, &FrmSumTool::exitProgram);
    connect(mnumap, &QAction::triggered, this, &FrmSumTool::openMemoryMap);
    connect(mnuhexview, &QAction::triggered, this, &FrmSumTool::openHexView);
    connect(cmdbufclear, &QPushButton::clicked, this, &FrmSumTool::bufferClear);
    connect(cmdedit, &QPushButton::clicked, this, &FrmSumTool::dump);
    connect(cmdeditplus, &QPushButton::clicked, this, &FrmSumTool::dumpPlus);
    connect(cmdeditminus, &QPushButton::clicked, this, &FrmSumTool::dumpMinus);
    connect(mnuundo, &QAction::triggered, this, &FrmSumTool::undo);
    connect(mnuredo, &QAction::triggered, this, &FrmSumTool::redo);
    connect(mnucopycommand, &QAction::triggered, this, &FrmSumTool::copyAsCommand);
    connect(mnureload, &QAction::triggered, this, &FrmSumTool::reloadFiles);
    connect(mnuwatch, &QAction::toggled, this, &FrmSumTool::setWatching);
}

} // namespace quillon::ui
