/*
 * Tests the search module in two ways. Most slots feed hand-written IQ text straight into the
 * module's receive method and read back the XML it last sent, so they need no connection. The last
 * slot starts a real Prosody server and runs a chat user who asks for the search fields, searches,
 * and then creates a persistent room. Delegate calls are gathered by a recorder. Request ids link
 * the two directions: an answer counts when its id belongs to a pending request, and a fresh
 * module's first request is search1.
 */
#include "ConfigureNewRoom.h"
#include "InteractionController.h"
#include "NavigationController.h"
#include "ProsodyFixture.h"
#include "TestMain.h"
#include "XMPPSearchModule.h"
#include "XmppStream.h"

#include <gloox/client.h>
#include <gloox/dataform.h>
#include <gloox/disco.h>
#include <gloox/discohandler.h>
#include <gloox/iq.h>
#include <gloox/iqhandler.h>
#include <gloox/mucroom.h>
#include <gloox/mucroomconfighandler.h>
#include <gloox/mucroomhandler.h>
#include <gloox/parser.h>
#include <gloox/stanzaextension.h>
#include <gloox/tag.h>
#include <gloox/taghandler.h>

#include <memory>

namespace {

// XML text → Tag.
std::unique_ptr<gloox::Tag> parse(const QString &xml)
{
    // The parser keeps ownership of the tag it hands to the handler, so the collector has to clone
    // it; keeping the bare pointer would leave it dangling once the parser is gone.
    struct Collector : gloox::TagHandler
    {
        std::unique_ptr<gloox::Tag> tag;
        void handleTag(gloox::Tag *t) override { tag.reset(t->clone()); }
    } collector;
    gloox::Parser parser(&collector);
    // feed() takes a non-const std::string reference, so the text needs a named variable. Text
    // that never completes an element leaves the collector empty, and the result is then null.
    std::string text = xml.toStdString();
    parser.feed(text);
    // The move has to be spelled out: tag is a member of a local object, not a local itself, and a
    // unique_ptr cannot be copied.
    return std::move(collector.tag);
}

// Stands in for the module's owner. results and userData grow together, so the same index in both
// lists belongs to one answer.
struct Recorder : XMPPSearchModuleDelegate
{
    int fields = 0;
    QList<XMPPSearchReported> results;
    QVariantList userData;
    void searchModelGetFields(XMPPSearchModule *) override { ++fields; }
    void searchModelResultUserData(XMPPSearchModule *, const XMPPSearchReported &result, const QVariant &data) override
    {
        results << result;
        userData << data;
    }
};

// One answer that offers both kinds of field: the plain element first, and a data form with one
// field of each type the tests look at. The two booleans use different spellings, true and 0. The
// id fits the first request of a fresh module.
const char *const kOffered = R"(<iq type='result' id='search1' from='search.velmor.test'>
  <query xmlns='jabber:iq:search'>
    <instructions>Fill in a field</instructions>
    <first/>
    <x xmlns='jabber:x:data' type='form'>
      <field var='FORM_TYPE' type='hidden'><value>jabber:iq:search</value></field>
      <field var='online' type='boolean' label='Online'><value>true</value></field>
      <field var='photo' type='boolean'><value>0</value></field>
      <field var='nick' type='text-single' label='Nick'/>
      <field var='gender' type='list-single'>
        <option label='Male'><value>m</value></option>
        <option label='Female'><value>f</value></option>
        <option label='Other'><value>o</value></option>
      </field>
      <field var='jid' type='jid-single'/>
      <field var='about' type='text-multi'/>
    </x>
  </query>
</iq>)";

// Keeps the order of the nodes, so comparing the list checks the order of the fields as well as
// their types.
QList<int> types(const QList<XMPPSearchNodePtr> &nodes)
{
    QList<int> out;
    for (const auto &n : nodes)
        out << n->valueType();
    return out;
}

// Every IQ of the jabber:iq:search namespace as it arrived, for looking at what the service sent.
class RawSearchIq : public gloox::StanzaExtension
{
public:
    // The same number must be used for constructing the extension, registering the handler and
    // looking the extension up; otherwise handleIq would find nothing.
    static constexpr int kType = gloox::ExtUser + 901;
    // Without a tag this is the prototype given to registerStanzaExtension. gloox then calls
    // newInstance with the element the filter matched, so xml holds the query element and not the
    // surrounding iq.
    explicit RawSearchIq(const gloox::Tag *tag = nullptr)
        : gloox::StanzaExtension(kType)
        , xml(tag ? QString::fromStdString(tag->xml()) : QString())
    {
    }
    const std::string &filterString() const override
    {
        // Static because the method returns a reference, which must outlive the call.
        static const std::string filter = "/iq/query[@xmlns='jabber:iq:search']";
        return filter;
    }
    gloox::StanzaExtension *newInstance(const gloox::Tag *tag) const override { return new RawSearchIq(tag); }
    // Null because the extension is for reading received stanzas and has nothing to add to one
    // being sent.
    gloox::Tag *tag() const override { return nullptr; }
    gloox::StanzaExtension *clone() const override { return new RawSearchIq(*this); }
    QString xml;
};

// A chat user on its own stream, with the search module and a room.
class User : public QObject,
             public gloox::IqHandler,
             public gloox::MUCRoomHandler,
             public gloox::MUCRoomConfigHandler,
             public gloox::DiscoHandler
{
public:
    explicit User(const QString &name)
    {
        // Connected before connectWithUser is called, so the module and the raw IQ handler are in
        // place as soon as the client is created.
        QObject::connect(&stream, &XmppStream::clientCreated, this, [this](gloox::Client *client) {
            module.activate(client);
            client->registerStanzaExtension(new RawSearchIq());
            client->registerIqHandler(this, RawSearchIq::kType);
        });
        stream.connectWithUser(name, name, InteractionController::resource());
    }
    ~User() override
    {
        // The room refers to the stream's client, so it goes first, then the module lets go of the
        // client; both happen while the stream member still exists.
        room.reset();
        module.deactivate();
    }
    bool handleIq(const gloox::IQ &iq) override
    {
        if (const auto *raw = iq.findExtension<RawSearchIq>(RawSearchIq::kType))
            rawAnswers << raw->xml;
        // This class just records the IQ, so it reports it as not handled.
        return false;
    }
    void handleIqID(const gloox::IQ &, int) override {}
    // rooms
    void handleMUCParticipantPresence(gloox::MUCRoom *, const gloox::MUCRoomParticipant, const gloox::Presence &) override {}
    void handleMUCMessage(gloox::MUCRoom *, const gloox::Message &, bool) override {}
    bool handleMUCRoomCreation(gloox::MUCRoom *r) override
    {
        created = true;
        XMPPRoomConfiguration::ConfigureNewRoom(r);
        // False keeps gloox from accepting the server's default configuration at once (an instant
        // room). The settings come from ConfigureNewRoom instead, and their outcome arrives in
        // handleMUCConfigResult.
        return false;
    }
    void handleMUCSubject(gloox::MUCRoom *, const std::string &, const std::string &) override {}
    void handleMUCInviteDecline(gloox::MUCRoom *, const gloox::JID &, const std::string &) override {}
    void handleMUCError(gloox::MUCRoom *, gloox::StanzaError) override {}
    void handleMUCInfo(gloox::MUCRoom *, int, const std::string &, const gloox::DataForm *) override {}
    void handleMUCItems(gloox::MUCRoom *, const gloox::Disco::ItemList &) override {}
    void handleMUCConfigList(gloox::MUCRoom *, const gloox::MUCListItemList &, gloox::MUCOperation) override {}
    void handleMUCConfigForm(gloox::MUCRoom *, const gloox::DataForm &) override {}
    void handleMUCConfigResult(gloox::MUCRoom *, bool success, gloox::MUCOperation operation) override
    {
        // Other room operations report through this callback too, and must not be taken for the
        // result of the configuration.
        if (operation == gloox::SendRoomConfig)
            configured = success ? 1 : 0;
    }
    void handleMUCRequest(gloox::MUCRoom *, const gloox::DataForm &) override {}
    // disco
    void handleDiscoInfo(const gloox::JID &, const gloox::Disco::Info &, int) override { roomExists = 1; }
    void handleDiscoItems(const gloox::JID &, const gloox::Disco::Items &, int) override {}
    void handleDiscoError(const gloox::JID &, const gloox::Error *, int) override { roomExists = 0; }

    XmppStream stream;
    XMPPSearchModule module;
    std::unique_ptr<gloox::MUCRoom> room;
    QStringList rawAnswers;
    bool created = false;
    // Stays -1 until the server has answered, then 1 for success or 0 for failure.
    int configured = -1;
    // Also starts at -1 for no answer yet; a disco info result makes it 1 and a disco error 0.
    int roomExists = -1;
};

} // namespace

class TestXmppSearch : public QObject
{
    Q_OBJECT

private slots:
    void offeredFields();
    void errorAnswerStillCallsDelegate();
    void searchStanza();
    void answersMatchedById();
    void roomForm();
    void againstProsody();
};

void TestXmppSearch::offeredFields()
{
    XMPPSearchModule module;
    Recorder recorder;
    module.addDelegate(&recorder);
    module.askForFields(); // no service yet: nothing
    QVERIFY(module.lastSentXml().isEmpty());
    module.setSearchHost(QStringLiteral("search.velmor.test"));
    module.askForFields();
    QVERIFY(module.lastSentXml().contains(QStringLiteral("<query xmlns='jabber:iq:search'/>")));
    QVERIFY(module.lastSentXml().contains(QStringLiteral("type='get'")));

    // The answer carries search1, so this also shows that the earlier call without a host used up
    // no id.
    module.xmppStreamDidReceiveIQ(parse(QString::fromUtf8(kOffered)).get());
    QCOMPARE(recorder.fields, 1);
    QVERIFY(module.result().has_value());
    const XMPPSearchResult &result = *module.result();
    QCOMPARE(result.singleInstructions(), QStringLiteral("Fill in a field"));
    QCOMPARE(result.tableInstructions(), QStringLiteral("Fill in a field"));
    QCOMPARE(result.singleFields().size(), 1);
    QCOMPARE(result.singleFields().first()->description(), QStringLiteral("XMPPSearchSingleNode   first"));
    // In form order: FORM_TYPE (hidden) is 5, online and photo (boolean) are 1, nick (text-single)
    // is 2, gender (list-single) is 3 and jid (jid-single) is 4. The hidden field stays in the
    // list, so index 1 below is online and index 4 is gender.
    QCOMPARE(types(result.tableFields()), (QList<int>{5, 1, 1, 2, 3, 4})); // text-multi dropped
    QCOMPARE(result.tableFields().at(1)->defaultValue(), QVariant(true));
    QCOMPARE(result.tableFields().at(2)->defaultValue(), QVariant(false));
    auto *list = dynamic_cast<XMPPSearchListSingleNode *>(result.tableFields().at(4).get());
    QVERIFY(list);
    QCOMPARE(list->options().size(), 3);
    // An index past the end is clamped: with three options 7 becomes 2, the last one, whose value
    // is "o".
    list->setSelected(7);
    QCOMPARE(list->selected(), 2u);
    QCOMPARE(list->value(), QVariant(QStringLiteral("o")));

    // Copies carry name, values and label, not the options.
    const QList<XMPPSearchNodePtr> copies = result.copyForTableFields();
    auto *copiedList = dynamic_cast<XMPPSearchListSingleNode *>(copies.at(4).get());
    QVERIFY(copiedList && copiedList->options().isEmpty());
    QCOMPARE(copiedList->value(), QVariant(QStringLiteral("o")));
    QCOMPARE(dynamic_cast<XMPPSearchFieldNode *>(copies.at(1).get())->label(), QStringLiteral("Online"));

    // Setting the same host again keeps the offered fields, while a different host discards them.
    module.setSearchHost(QStringLiteral("search.velmor.test"));
    QVERIFY(module.result().has_value());
    module.setSearchHost(QStringLiteral("other.velmor.test"));
    QVERIFY(!module.result().has_value());
}

void TestXmppSearch::errorAnswerStillCallsDelegate()
{
    XMPPSearchModule module;
    Recorder recorder;
    module.addDelegate(&recorder);
    module.setSearchHost(QStringLiteral("search.velmor.test"));
    module.askForFields();
    // The error echoes the query with its first element. That must not be read as an offered
    // field, yet the delegate still has to hear that the request is over, and result() must hold
    // an empty result rather than none.
    module.xmppStreamDidReceiveIQ(
        parse(QStringLiteral("<iq type='error' id='search1' from='search.velmor.test'><query xmlns='jabber:iq:search'><first/></query>"
                             "<error type='cancel'><not-allowed xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>"))
            .get());
    QCOMPARE(recorder.fields, 1);
    QVERIFY(module.result()->singleFields().isEmpty());
    QVERIFY(module.result()->tableFields().isEmpty());
}

void TestXmppSearch::searchStanza()
{
    XMPPSearchModule module;
    module.setSearchHost(QStringLiteral("search.velmor.test"));
    module.askForFields();
    module.xmppStreamDidReceiveIQ(parse(QString::fromUtf8(kOffered)).get());
    QList<XMPPSearchNodePtr> single = module.result()->copyForSingleFields();
    single.first()->setValue(QStringLiteral("Wang"));
    module.searchWithFieldsUserData(single);
    // With plain fields alone the query carries no data form.
    QCOMPARE(module.lastSentXml().count(QStringLiteral("jabber:x:data")), 0);
    QVERIFY(module.lastSentXml().contains(QStringLiteral("<first>Wang</first>")));

    QList<XMPPSearchNodePtr> table = module.result()->copyForTableFields();
    table.at(3)->setValue(QStringLiteral("lei")); // nick
    // The list and jid fields have no value.
    QTest::ignoreMessage(QtWarningMsg, "Xml format error, value or var is nil");
    // One ignoreMessage call covers one message, so two are needed, for gender and for jid. The
    // test would also fail if either warning did not come.
    QTest::ignoreMessage(QtWarningMsg, "Xml format error, value or var is nil");
    // Both kinds go into one request: the plain nodes as direct children of the query, the table
    // nodes gathered in a single submit form.
    module.searchWithFieldsUserData(single + table, QStringLiteral("page 1"));
    const QString xml = module.lastSentXml();
    QCOMPARE(xml.count(QStringLiteral("<x xmlns='jabber:x:data' type='submit'>")), 1);
    QVERIFY(!xml.contains(QStringLiteral("FORM_TYPE"))); // hidden fields stay home
    QVERIFY(xml.contains(QStringLiteral("<field var='nick'><value>lei</value></field>")));
    // The service offered this value as "true"; it is sent back in the other spelling, 1.
    QVERIFY(xml.contains(QStringLiteral("<field var='online'><value>1</value></field>")));
    QVERIFY(!xml.contains(QStringLiteral("var='jid'")));
    QVERIFY(xml.contains(QStringLiteral("type='set'")));

    XMPPSearchSingleNode nameless;
    QTest::ignoreMessage(QtCriticalMsg, "Node name is nil.");
    QVERIFY(!nameless.xmlElment());
    XMPPSearchListOption option;
    // A value without a label is not enough: the option logs the error and gives no element.
    option.value = QStringLiteral("m");
    QTest::ignoreMessage(QtCriticalMsg, "List option had not setted value or label");
    QVERIFY(!option.xmlElment());
    // The returned tag belongs to the caller, hence the unique_ptr.
    std::unique_ptr<gloox::Tag> target(XMPPSearchModule::elementWithSerchTargetValue(QStringLiteral("nick"), QStringLiteral("x")));
    QCOMPARE(QString::fromStdString(target->xml()), QStringLiteral("<field var='nick'><value>1</value></field>"));
}

void TestXmppSearch::answersMatchedById()
{
    XMPPSearchModule module;
    Recorder recorder;
    module.addDelegate(&recorder);
    module.setSearchHost(QStringLiteral("search.velmor.test"));
    module.searchWithFieldsUserData({}); // search1, no user data
    module.searchWithFieldsUserData({}, 42); // search2
    // %1 is the id, %2 the namespace of the query and %3 the sender. The second item has a nick
    // field with no value.
    const QString answer = QStringLiteral(
        "<iq type='result' id='%1' from='%3'><query xmlns='%2'><x xmlns='jabber:x:data' type='result'>"
        "<reported><field var='jid' type='jid-single'/><field var='nick' type='text-single'/></reported>"
        "<item><field var='jid'><value>alice@velmor.test</value></field><field var='nick'><value>A</value></field></item>"
        "<item><field var='jid'><value>bob@velmor.test</value></field><field var='nick'/></item>"
        "</x></query></iq>");
    const QString service = QStringLiteral("search.velmor.test");
    auto receive = [&](const char *id, const char *xmlns, const QString &from) {
        module.xmppStreamDidReceiveIQ(
            parse(answer.arg(QString::fromLatin1(id), QString::fromLatin1(xmlns), from)).get());
    };
    // Neither of these is an answer: the first has an id that was never sent, the second a known
    // id under another namespace. Both requests must stay pending.
    receive("search9", "jabber:iq:search", service);
    receive("search1", "jabber:iq:other", service);
    // The right id from anyone but the service (a peer, or no sender at all) is no answer.
    receive("search1", "jabber:iq:search", QStringLiteral("mallory@velmor.test/x"));
    receive("search1", "jabber:iq:search", QString());
    QVERIFY(recorder.results.isEmpty());
    QCOMPARE(module.pendingRequests(), 2);

    receive("search1", "jabber:iq:search", service);
    receive("search2", "jabber:iq:search", service);
    // The answers come back with the data of their own request: an invalid QVariant for search1,
    // which was given none, and 42 for search2.
    QCOMPARE(recorder.userData, (QVariantList{QVariant(), QVariant(42)}));
    const XMPPSearchReported &report = recorder.results.first();
    QCOMPARE(types(report.reporteds()), (QList<int>{4, 2}));
    QCOMPARE(report.items().size(), 2);
    QCOMPARE(report.items().first().value(QStringLiteral("nick")), QVariant(QStringLiteral("A")));
    // A field without a value is left out of the item, not stored as an empty one.
    QVERIFY(!report.items().at(1).contains(QStringLiteral("nick")));
    QCOMPARE(module.pendingRequests(), 0);
    // The same id again: already answered.
    receive("search1", "jabber:iq:search", service);
    QCOMPARE(recorder.results.size(), 2);
}

void TestXmppSearch::roomForm()
{
    // Both the form and the tag made from it are owned by the caller.
    std::unique_ptr<gloox::DataForm> form(XMPPRoomConfiguration::persistentRoomForm());
    std::unique_ptr<gloox::Tag> tag(form->tag());
    const QString xml = QString::fromStdString(tag->xml());
    QVERIFY(xml.contains(QStringLiteral("type='submit'")));
    QMap<QString, QStringList> fields; // var → type, value
    // The path given to findCData starts at the tag itself, so it begins with "field" even though
    // it is called on the field.
    for (const gloox::Tag *field : tag->findChildren("field"))
        fields.insert(QString::fromStdString(field->findAttribute("var")),
                      {QString::fromStdString(field->findAttribute("type")),
                       QString::fromStdString(field->findCData("field/value"))});
    QCOMPARE(fields.value(QStringLiteral("FORM_TYPE")),
             (QStringList{QStringLiteral("hidden"), QStringLiteral("http://jabber.org/protocol/muc#roomconfig")}));
    QCOMPARE(fields.value(QStringLiteral("muc#roomconfig_persistentroom")),
             (QStringList{QStringLiteral("boolean"), QStringLiteral("1")}));
    // The form carries these two fields and no others.
    QCOMPARE(fields.size(), 2);
}

void TestXmppSearch::againstProsody()
{
    ProsodyFixture::Options options;
    options.muc = true;
    options.search = true;
    ProsodyFixture server(options);
    QString why;
    QVERIFY2(server.start(&why), qPrintable(why));
    server.applySettings();

    // Declared after the server, so the user's stream is torn down before the server is.
    User alice(QStringLiteral("alice"));
    QTRY_VERIFY_WITH_TIMEOUT(alice.stream.isAuthenticated(), 10000);
    // A vCard the search can match.
    auto *vcard = new gloox::Tag("iq");
    vcard->addAttribute("type", "set");
    vcard->addAttribute("id", "vc1");
    gloox::Tag *card = new gloox::Tag(vcard, "vCard", "xmlns", "vcard-temp");
    // A tag built with a parent is attached to it and freed with it, so the pointer need not be
    // kept.
    new gloox::Tag(card, "NICKNAME", "Alice Wang");
    QVERIFY(alice.stream.sendElement(vcard));

    Recorder recorder;
    alice.module.addDelegate(&recorder);
    alice.module.setSearchHost(ProsodyFixture::searchDomain());
    alice.module.askForFields();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.fields, 1, 10000);
    QStringList names;
    for (const XMPPSearchNodePtr &node : alice.module.result()->singleFields())
        names << node->name();
    // The order matters here, because the code below takes index 2 as nick and index 3 as email.
    QCOMPARE(names, (QStringList{QStringLiteral("first"), QStringLiteral("last"), QStringLiteral("nick"),
                                 QStringLiteral("email")}));

    QList<XMPPSearchNodePtr> fields = alice.module.result()->copyForSingleFields();
    fields.at(2)->setValue(QStringLiteral("alice"));
    // The server's search module fails on an email shorter than two characters.
    fields.at(3)->setValue(QStringLiteral("alice"));
    // The answer listing the fields has the same namespace and was recorded too; it is dropped so
    // that the check below sees just the search answer.
    alice.rawAnswers.clear();
    alice.module.searchWithFieldsUserData(fields, QStringLiteral("mine"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.userData.size(), 1, 10000);
    QCOMPARE(recorder.userData.first(), QVariant(QStringLiteral("mine")));
    // The match is looked for in the raw XML, as an attribute named jid.
    QVERIFY(alice.rawAnswers.join(QString()).contains(QStringLiteral("jid='alice@velmor.test'")));

    // A new room made persistent stays after its last occupant has left.
    const std::string roomJid = "lounge@" + ProsodyFixture::mucDomain().toStdString();
    // The resource of the room JID is the nickname. The user is passed twice, as room handler and
    // as configuration handler; the second role is what brings handleMUCRoomCreation.
    alice.room = std::make_unique<gloox::MUCRoom>(alice.stream.client(), gloox::JID(roomJid + "/alice"), &alice, &alice);
    alice.room->join();
    // Leaving has to wait for the configuration to be accepted, since a room not yet persistent
    // would vanish with its last occupant.
    QTRY_COMPARE_WITH_TIMEOUT(alice.configured, 1, 10000);
    QVERIFY(alice.created);
    alice.room->leave();
    alice.room.reset();
    // Gives the server time to process the departure, so that the query below meets an empty room.
    QTest::qWait(200);
    alice.stream.client()->disco()->getDiscoInfo(gloox::JID(roomJid), "", &alice, 1);
    // Waits for either answer first, so a missing room fails the comparison below at once with 0
    // instead of running into the timeout.
    QTRY_VERIFY_WITH_TIMEOUT(alice.roomExists != -1, 10000);
    QCOMPARE(alice.roomExists, 1);
    // The recorder is declared after alice and so is destroyed before her module, which must not
    // keep a pointer to it.
    alice.module.removeDelegate(&recorder);
}

VELMOR_TEST_MAIN(TestXmppSearch)
#include "tst_xmpp_search.moc"
