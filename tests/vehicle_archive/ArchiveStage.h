/*
 * Fixtures and a stage for the vehicle archive tests: fixture() and withSection() build server
 * replies from JSON files, and Stage sets up a session with two vehicles and works pickers and
 * toasts for the tests.
 */
#pragma once

#include "ActionSheetPicker.h"
#include "ActionSheetStringPicker.h"
#include "FakeKeyboard.h"
#include "PickerView.h"
#include "ScreenStage.h"
#include "TextField.h"
#include "Toast.h"
#include "VehicleLists.h"

#include <QFile>
#include <QJsonDocument>

namespace ArchiveTest {

inline QJsonObject fixture(const QString &name)
{
    // A file that can't be opened or parsed gives an empty object, so a wrong name shows up as
    // missing data.
    QFile file(QStringLiteral(VELMOR_FIXTURES_DIR "/archive/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

inline QJsonObject withSection(QJsonObject reply, const QString &section, const QJsonObject &record)
{
    // Values are copies, so the changed detail has to be put back into the reply.
    QJsonObject detail = reply.value(QStringLiteral("detail")).toObject();
    detail.insert(section, record);
    reply.insert(QStringLiteral("detail"), detail);
    return reply;
}

inline VehiclePtr vehicle(const QString &objId)
{
    auto v = std::make_shared<Vehicle>();
    v->objId = objId;
    v->lpno = QStringLiteral("粤B") + objId;
    return v;
}

// ScreenStage with vehicles V1 and V2 in the session, V2 current, and a fake keyboard.
struct Stage : VelmorTest::ScreenStage
{
    FakeKeyboard keyboard;
    FakeHandoff handoff;
    VehiclePtr v1 = vehicle(QStringLiteral("V1"));
    VehiclePtr v2 = vehicle(QStringLiteral("V2"));

    Stage()
    {
        AvailableObjList list;
        list.result = 0;
        list.detail.privates = QList<VehiclePtr>{v1, v2};
        user->setAvailableObjList(list);
        user->setCurSelectedVechile(v2);
    }
    // Picks row `row` of the picker shown last and taps Done.
    static void choose(ActionSheetPicker *picker, int row)
    {
        // A null picker is ignored, and one without a wheel is just confirmed.
        if (!picker)
            return;
        if (PickerView *wheel = picker->pickerView())
            wheel->selectRow(row, 0, false);
        picker->done();
    }
    void clearToasts()
    {
        for (Toast *toast : Toast::visibleToasts())
            delete toast;
    }
};

} // namespace ArchiveTest
