#pragma once

#include "SourceHL/Model/Package/HLProjectContents.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Resource/HLResourcePool.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "tests/support/PlistBytes.h"
#include "tests/support/SampleProject.h"
#include "tests/support/TestProject.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

// The user "nobody" for package_write_child: the tests run as root, whom no permission stops.
inline constexpr const char *kOrdinaryUser = "PACKAGE_WRITE_USER=65534";

// A binary property list as the tree it holds (its XML): libplist's writer stores two equal
// pictures once only when their nodes' addresses happen to meet, so two writes of one project
// may differ in their bytes; anything else as it is.
inline QByteArray asTree(const QByteArray &bytes)
{
    plist_t root = nullptr;
    if (bytes.startsWith("bplist00"))
        plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    return root ? xmlPlistOf(root) : bytes;
}

// Every entry under folder with its bytes (folders as empty entries marked "/"), a property
// list's as its tree.
inline QMap<QString, QByteArray> treeOf(const QString &folder)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            tree.insert(relative + "/", QByteArray());
        } else {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            tree.insert(relative, asTree(file.readAll()));
        }
    }
    return tree;
}

// Hidden entries a save leaves beside its target (none after it has ended).
inline QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).filter(QRegularExpression("^\\."));
}

// Media and a sample project in the working pools under folder.
class PackageTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TestProject::setUpTemplates(TestProject::ProbeLayout::MiddleHalf);
        HLProjectContents::registerCoding();
    }
    void SetUp() override
    {
        TestProject::setUpPools(media);
        project = SampleProject::make(media);
        ASSERT_TRUE(project.timeline) << "fixtures could not be made";
    }
    // Points the saved project's pools at package, as the window does after an open.
    static void bindProjectPools(const QString &package)
    {
        HLResourcePool::update(package + "/Audios", HLResourceSourceProj, HLResourceTypeAudio);
        HLResourcePool::update(package + "/Videos", HLResourceSourceProj, HLResourceTypeVideo);
        HLResourcePool::update(package + "/Images", HLResourceSourceProj, HLResourceTypeImage);
    }
    QStringList identifiers() const
    {
        QStringList list;
        for (const auto &item : project.resourceItems())
            list << item->strResourceID();
        return list;
    }

    TestFolder media;
    TestFolder out;
    HLProjectContents project;
};
