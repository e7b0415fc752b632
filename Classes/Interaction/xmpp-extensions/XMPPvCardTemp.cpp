/*
 * Reads and writes vCard fields directly in a gloox tag tree: no second copy of them exists, so a
 * getter looks its child up and parses it, and a setter changes the tree that xml() prints. A
 * vCard owns its root through a shared pointer; the album and vehicle readers hand out handles
 * that share that root and point inside it. Photos and vehicles put into a vCard are cloned, and
 * those taken out are parked with the root instead of deleted, so such handles keep working. A
 * null vCard reads as absent and its setters do nothing.
 */
#include "XMPPvCardTemp.h"

#include "Clock.h"
#include "XmppRawElement.h"

#include <gloox/tag.h>

#include <algorithm>
#include <cmath>

namespace {

const QString kStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

std::string s(const QString &text)
{
    return text.toStdString();
}

QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

// A missing parent or child gives a null string, a child without text an empty one; writeChild
// draws the same line.
QString textOf(const gloox::Tag *parent, const char *name)
{
    const gloox::Tag *child = parent ? parent->findChild(name) : nullptr;
    return child ? q(child->cdata()) : QString();
}

// Null and empty differ: null removes the element, empty leaves one without text. An emptied
// element is made anew and so moves to the parent's end, while one that gets other text keeps its
// place.
void writeChild(gloox::Tag *parent, const char *name, const QString &value)
{
    if (!parent)
        return;
    gloox::Tag *child = parent->findChild(name);
    if (value.isNull()) {
        if (child)
            parent->removeChild(name);
        return;
    }
    if (value.isEmpty() && child) {
        // gloox keeps the old text for an empty one: the element is made anew, empty.
        parent->removeChild(name);
        child = nullptr;
    }
    if (!child)
        child = new gloox::Tag(parent, name);
    child->setCData(s(value));
}

// A coordinate as GEO holds it.
QString degreesText(double degrees)
{
    return QString::number(degrees, 'f', 6);
}

std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The children of `parent` named `name`, in order.
QList<gloox::Tag *> childrenNamed(const gloox::Tag *parent, const char *name)
{
    // A list of its own, so callers may take children out of the parent while they walk it.
    QList<gloox::Tag *> out;
    if (parent)
        for (gloox::Tag *child : parent->children())
            if (child->name() == name)
                out << child;
    return out;
}

// Moves the child at `index` (among the children named `name`) before the first of them.
bool bringToFirst(gloox::Tag *parent, const char *name, int index)
{
    const QList<gloox::Tag *> items = childrenNamed(parent, name);
    if (index < 1 || index >= items.size())
        return false;
    QList<gloox::Tag *> order = items;
    order.move(index, 0);
    // Take every child out and put them back with the named ones in the new order.
    std::vector<gloox::Tag *> all(parent->children().begin(), parent->children().end());
    // addChild appends at the end, hence the full rebuild; removeChild with a pointer unlinks
    // without deleting. Other children keep their slots: A, V1, B, V2, V3 with index 2 becomes A,
    // V3, B, V1, V2.
    for (gloox::Tag *child : all)
        parent->removeChild(child);
    int next = 0;
    for (gloox::Tag *child : all)
        parent->addChild(child->name() == name ? order[next++] : child);
    return true;
}

// The vCard's root owns what was taken out of it, so handles to removed elements stay valid while
// the vCard lives.
struct RootDeleter
{
    // Behind a shared pointer so that the deleter can be copied, which a vector of unique pointers
    // cannot. What was taken out is held until the last handle to the vCard is gone, so replaced
    // photos and vehicles add up meanwhile.
    std::shared_ptr<std::vector<std::unique_ptr<gloox::Tag>>> detached =
        std::make_shared<std::vector<std::unique_ptr<gloox::Tag>>>();
    void operator()(gloox::Tag *tag) const { delete tag; }
};

std::shared_ptr<gloox::Tag> makeRoot(gloox::Tag *tag)
{
    return std::shared_ptr<gloox::Tag>(tag, RootDeleter());
}

// gloox leaves an unlinked child to the caller, so it passes to the root's list. The vCards here
// are built through makeRoot, so their deleter is found; a root of another kind has no such list
// and the child is deleted at once.
void detach(const std::shared_ptr<gloox::Tag> &root, gloox::Tag *parent, gloox::Tag *child)
{
    parent->removeChild(child);
    if (auto *deleter = std::get_deleter<RootDeleter>(root))
        deleter->detached->emplace_back(child);
    else
        delete child;
}

// Detaches every child of `parent` named `name` (handles to them stay valid, as above).
void detachAll(const std::shared_ptr<gloox::Tag> &root, gloox::Tag *parent, const char *name)
{
    if (!parent)
        return;
    for (gloox::Tag *child : childrenNamed(parent, name))
        detach(root, parent, child);
}

} // namespace

// --- elements --------------------------------------------------------------------------------

QString XmppvCardElement::xml() const
{
    return m_tag ? q(m_tag->xml()) : QString();
}

std::shared_ptr<gloox::Tag> XmppvCardElement::make(const char *name)
{
    return std::make_shared<gloox::Tag>(name);
}

QString XmppvCardElement::child(const char *name) const
{
    return textOf(m_tag, name);
}

void XmppvCardElement::setChild(const char *name, const QString &value)
{
    writeChild(m_tag, name, value);
}

XMPPvCardPhoto XMPPvCardPhoto::newPhoto()
{
    auto root = make("PHOTO");
    return XMPPvCardPhoto(root, root.get());
}

XMPPvCardPhoto XMPPvCardPhoto::newPhotoWith(const QString &url, const QString &thumbnail)
{
    XMPPvCardPhoto photo = newPhoto();
    photo.setPhotoUrl(url);
    photo.setThumbnailUrl(thumbnail);
    return photo;
}

XMPPvCardPhoto XMPPvCardPhoto::vCardPhotoFromElement(const gloox::Tag &element)
{
    if (element.name() != "PHOTO")
        return {};
    std::shared_ptr<gloox::Tag> root(element.clone());
    return XMPPvCardPhoto(root, root.get());
}

XMPPvCardVehicle XMPPvCardVehicle::newVehicle()
{
    auto root = make("V");
    return XMPPvCardVehicle(root, root.get());
}

XMPPvCardVehicle XMPPvCardVehicle::newVehicleForm(const Vehicle &vehicle)
{
    // An empty string would leave an empty element behind, a null one leaves none, as writeChild
    // has it.
    auto orNull = [](const QString &value) { return value.isEmpty() ? QString() : value; };
    XMPPvCardVehicle v = newVehicle();
    v.setVehicleId(orNull(vehicle.objId));
    v.setBrandId(orNull(vehicle.brandId));
    v.setBrandName(orNull(vehicle.brandName));
    v.setProductId(orNull(vehicle.productId));
    v.setProductName(orNull(vehicle.productName));
    v.setBind(vehicle.isBind != 0);
    v.setLpno(orNull(vehicle.lpno));
    v.setIdName(orNull(vehicle.idName));
    v.setLogoPath(orNull(vehicle.picture));
    return v;
}

XMPPvCardVehicle XMPPvCardVehicle::vCardVehicleFromElement(const gloox::Tag &element)
{
    if (element.name() != "V")
        return {};
    std::shared_ptr<gloox::Tag> root(element.clone());
    return XMPPvCardVehicle(root, root.get());
}

// --- the vCard -----------------------------------------------------------------------------------

XMPPvCardTemp XMPPvCardTemp::vCardTemp()
{
    auto *tag = new gloox::Tag("vCard");
    tag->setXmlns(kNamespace);
    return XMPPvCardTemp(makeRoot(tag));
}

XMPPvCardTemp XMPPvCardTemp::vCardTempFromXml(const QString &xml)
{
    std::unique_ptr<gloox::Tag> tag = XmppRawXml::parse(s(xml));
    // The element's name decides, its namespace is not looked at. A failed parse ends here too.
    if (!tag || tag->name() != "vCard")
        return {};
    return XMPPvCardTemp(makeRoot(tag.release()));
}

XMPPvCardTemp XMPPvCardTemp::vCardTempFromElement(const gloox::Tag &element)
{
    if (element.name() != "vCard")
        return {};
    return XMPPvCardTemp(makeRoot(element.clone()));
}

XMPPvCardTemp XMPPvCardTemp::newDefaultvCardTempWith(const QString &userName, const std::optional<GeoCoordinate> &location)
{
    XMPPvCardTemp vCard = vCardTemp();
    vCard.setNickname(userName);
    vCard.setGender(2);
    vCard.setSignature(defaultSignature());
    if (location)
        vCard.setLocation(location);
    vCard.setSubscribeAuth(true);
    return vCard;
}

// A deep copy with a root of its own: handles taken from the original still point into the
// original.
XMPPvCardTemp XMPPvCardTemp::copy() const
{
    return m_tag ? XMPPvCardTemp(makeRoot(m_tag->clone())) : XMPPvCardTemp();
}

QString XMPPvCardTemp::xml() const
{
    return m_tag ? q(m_tag->xml()) : QString();
}

bool XMPPvCardTemp::isEmpty() const
{
    // A bare vCard element with its namespace prints as 27 characters, and a GENDER of 2 makes it
    // 52, so 35 lies between nothing and a first field. A null vCard prints nothing and counts as
    // empty too.
    return xml().size() < 35;
}

gloox::Tag *XMPPvCardTemp::child(const char *name) const
{
    return m_tag ? m_tag->findChild(name) : nullptr;
}

gloox::Tag *XMPPvCardTemp::ensureChild(const char *name)
{
    if (!m_tag)
        return nullptr;
    // A new tag links itself to the root, which owns it from then on.
    gloox::Tag *found = m_tag->findChild(name);
    return found ? found : new gloox::Tag(m_tag.get(), name);
}

QString XMPPvCardTemp::childText(const char *name) const
{
    return textOf(m_tag.get(), name);
}

void XMPPvCardTemp::setChildText(const char *name, const QString &text)
{
    writeChild(m_tag.get(), name, text);
}

QString XMPPvCardTemp::nickname() const
{
    return childText("NICKNAME");
}

void XMPPvCardTemp::setNickname(const QString &nickname)
{
    setChildText("NICKNAME", nickname);
}

void XMPPvCardTemp::setPhoto(const QByteArray &data, const QString &type)
{
    gloox::Tag *photo = ensureChild("PHOTO");
    if (!photo)
        return;
    writeChild(photo, "TYPE", type);
    writeChild(photo, "BINVAL", QString::fromLatin1(data.toBase64()));
}

QByteArray XMPPvCardTemp::photo() const
{
    // Direct children are searched, so photos inside ALBUM are never taken for the avatar. A
    // missing PHOTO or BINVAL gives an empty array.
    return QByteArray::fromBase64(textOf(child("PHOTO"), "BINVAL").toLatin1());
}

// --- album -------------------------------------------------------------------------------------

std::optional<QList<XMPPvCardPhoto>> XMPPvCardTemp::album() const
{
    gloox::Tag *album = child("ALBUM");
    if (!album)
        return std::nullopt;
    // These are handles into this vCard, not copies: setPhotoUrl on one changes what xml() prints.
    QList<XMPPvCardPhoto> out;
    for (gloox::Tag *photo : childrenNamed(album, "PHOTO"))
        out << XMPPvCardPhoto(m_tag, photo);
    return out;
}

void XMPPvCardTemp::setAlbum(const std::optional<QList<XMPPvCardPhoto>> &photos)
{
    if (!photos) {
        clearAlbum();
        return;
    }
    // An empty list passes here and leaves an ALBUM without photos, which album() reads as an
    // empty list, not as absent. A null vCard returns before anything is cloned, so no copy is
    // left without an owner.
    gloox::Tag *album = ensureChild("ALBUM");
    if (!album)
        return;
    // Copied before the old ones go: the given photos may be this album's own.
    std::vector<gloox::Tag *> copies;
    for (const XMPPvCardPhoto &photo : *photos)
        if (!photo.isNull())
            copies.push_back(photo.tag()->clone());
    detachAll(m_tag, album, "PHOTO");
    for (gloox::Tag *copy : copies)
        album->addChild(copy);
}

void XMPPvCardTemp::addPhoto(const XMPPvCardPhoto &photo)
{
    if (photo.isNull())
        return;
    // addChild takes ownership, and the given element already belongs to a root, so a clone goes
    // in. A handle made by newPhoto stays outside: later changes through it do not reach the
    // album, and removePhoto does not find it there.
    if (gloox::Tag *album = ensureChild("ALBUM"))
        album->addChild(photo.tag()->clone());
}

void XMPPvCardTemp::removePhoto(const XMPPvCardPhoto &photo)
{
    gloox::Tag *album = child("ALBUM");
    // Matched by identity, not by content: a handle from this vCard's own album() is needed, and
    // one already removed is no longer found.
    if (!album || photo.isNull() || !childrenNamed(album, "PHOTO").contains(photo.tag()))
        return;
    detach(m_tag, album, photo.tag());
}

void XMPPvCardTemp::clearAlbum()
{
    if (m_tag)
        detachAll(m_tag, m_tag.get(), "ALBUM");
}

bool XMPPvCardTemp::brinPhotoToFirstAtIndex(int index)
{
    return bringToFirst(child("ALBUM"), "PHOTO", index);
}

// --- gender, signature, subscription ---------------------------------------------------------------

int XMPPvCardTemp::gender() const
{
    return int(number(childText("GENDER")).value_or(0));
}

QString XMPPvCardTemp::genderDes() const
{
    switch (gender()) {
    case 1:
        return QStringLiteral("男");
    case 2:
        return QStringLiteral("女");
    default:
        return QStringLiteral("未知");
    }
}

void XMPPvCardTemp::setGender(int gender)
{
    setChildText("GENDER", QString::number(gender));
}

QString XMPPvCardTemp::signature() const
{
    return childText("SIGNATURE");
}

void XMPPvCardTemp::setSignature(const QString &signature)
{
    setChildText("SIGNATURE", signature);
}

void XMPPvCardTemp::setSubscribeAuth(bool on)
{
    setChildText("SUBSCRIBEAUTH", on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool XMPPvCardTemp::subscribeAuth() const
{
    // Cut to a whole number first: "0.5" becomes 0 and reads as off, as does an absent or
    // non-numeric text.
    return int(number(childText("SUBSCRIBEAUTH")).value_or(0)) != 0;
}

// --- vehicles ------------------------------------------------------------------------------------

std::optional<QList<XMPPvCardVehicle>> XMPPvCardTemp::vehicles() const
{
    gloox::Tag *vehicles = child("VEHICLES");
    if (!vehicles)
        return std::nullopt;
    QList<XMPPvCardVehicle> out;
    for (gloox::Tag *v : childrenNamed(vehicles, "V"))
        out << XMPPvCardVehicle(m_tag, v);
    return out;
}

void XMPPvCardTemp::setVehicles(const std::optional<QList<XMPPvCardVehicle>> &vehicles)
{
    if (!vehicles) {
        clearVehicles();
        return;
    }
    gloox::Tag *parent = ensureChild("VEHICLES");
    if (!parent)
        return;
    // Cloned before the old ones are detached, as in setAlbum, since the given vehicles may be
    // this vCard's own.
    std::vector<gloox::Tag *> copies;
    for (const XMPPvCardVehicle &v : *vehicles)
        if (!v.isNull())
            copies.push_back(v.tag()->clone());
    detachAll(m_tag, parent, "V");
    for (gloox::Tag *copy : copies)
        parent->addChild(copy);
}

void XMPPvCardTemp::addVehicle(const XMPPvCardVehicle &vehicle)
{
    if (vehicle.isNull())
        return;
    if (gloox::Tag *parent = ensureChild("VEHICLES"))
        parent->addChild(vehicle.tag()->clone());
}

void XMPPvCardTemp::removeVehicle(const XMPPvCardVehicle &vehicle)
{
    gloox::Tag *parent = child("VEHICLES");
    if (!parent || vehicle.isNull() || !childrenNamed(parent, "V").contains(vehicle.tag()))
        return;
    detach(m_tag, parent, vehicle.tag());
}

void XMPPvCardTemp::clearVehicles()
{
    if (m_tag)
        detachAll(m_tag, m_tag.get(), "VEHICLES");
}

bool XMPPvCardTemp::brinVehicleToFirstAtIndex(int index)
{
    return bringToFirst(child("VEHICLES"), "V", index);
}

// Builds a VEHICLES element that no tree owns; the caller must link or delete it. The vehicle now
// standing first is found by V_ID and kept first: with 7 in front and a list of 3, 7, 9 the result
// is 7, 3, 9. If 7 is not in the list, the list's order stands.
gloox::Tag *XMPPvCardTemp::buildVehicles(const QList<VehiclePtr> &vehicles) const
{
    const QList<gloox::Tag *> present = childrenNamed(child("VEHICLES"), "V");
    const QString previousFirst = present.isEmpty() ? QString() : textOf(present.first(), "V_ID");
    auto *built = new gloox::Tag("VEHICLES");
    for (const VehiclePtr &vehicle : vehicles) {
        if (!vehicle)
            continue;
        const XMPPvCardVehicle v = XMPPvCardVehicle::newVehicleForm(*vehicle);
        // v and its root end with this round, so the tree gets a clone.
        gloox::Tag *element = v.tag()->clone();
        if (!previousFirst.isEmpty() && vehicle->objId == previousFirst && !built->children().empty()) {
            // To the front: take the others out and put them back after it.
            std::vector<gloox::Tag *> others(built->children().begin(), built->children().end());
            for (gloox::Tag *other : others)
                built->removeChild(other);
            built->addChild(element);
            for (gloox::Tag *other : others)
                built->addChild(other);
        } else {
            built->addChild(element);
        }
    }
    return built;
}

void XMPPvCardTemp::setKvdaVehicles(const QList<VehiclePtr> &vehicles)
{
    // Checked before building, as the new element would have no owner.
    if (!m_tag)
        return;
    // Built before the old VEHICLES goes, because the build reads the present first vehicle from
    // it.
    gloox::Tag *built = buildVehicles(vehicles);
    detachAll(m_tag, m_tag.get(), "VEHICLES");
    m_tag->addChild(built);
}

// Compares the XML text with what setKvdaVehicles would write, so the order of vehicles and of
// fields counts, and a stored V with a D_ID never matches, as newVehicleForm writes none. Stored
// 7, 3, 9 equals a given 3, 7, 9, since the first one is kept in front.
bool XMPPvCardTemp::isVehiclesEqualsToVehicles(const QList<VehiclePtr> &vehicles) const
{
    gloox::Tag *present = child("VEHICLES");
    // Null pointers are left out of the count because buildVehicles skips them.
    const qsizetype given = std::count_if(vehicles.cbegin(), vehicles.cend(), [](const VehiclePtr &v) { return bool(v); });
    // An absent VEHICLES matches nothing, not even an empty list.
    if (!present || childrenNamed(present, "V").size() != given)
        return false;
    std::unique_ptr<gloox::Tag> built(buildVehicles(vehicles));
    return built->xml() == present->xml();
}

// --- position ------------------------------------------------------------------------------------

void XMPPvCardTemp::setLocation(const std::optional<GeoCoordinate> &location)
{
    if (!m_tag)
        return;
    if (!location) {
        // Deleted at once, unlike photos and vehicles: no reader here hands out a handle into GEO.
        m_tag->removeChild("GEO");
        return;
    }
    gloox::Tag *geo = m_tag->findChild("GEO");
    if (!geo) {
        geo = new gloox::Tag(m_tag.get(), "GEO");
        new gloox::Tag(geo, "LAT");
        new gloox::Tag(geo, "LON");
        new gloox::Tag(geo, "TS");
    }
    if (gloox::Tag *lat = geo->findChild("LAT"))
        lat->setCData(s(degreesText(location->latitude)));
    if (gloox::Tag *lon = geo->findChild("LON"))
        lon->setCData(s(degreesText(location->longitude)));
    // The text carries no zone: it is this machine's wall clock, and locationStamp reads it back
    // as local time.
    if (gloox::Tag *ts = geo->findChild("TS"))
        ts->setCData(s(Clock::instance().now().toLocalTime().toString(kStampFormat)));
}

std::optional<GeoCoordinate> XMPPvCardTemp::location() const
{
    gloox::Tag *geo = child("GEO");
    const auto lat = number(textOf(geo, "LAT"));
    const auto lon = number(textOf(geo, "LON"));
    // Half a position is none: both numbers must parse.
    if (!lat || !lon)
        return std::nullopt;
    return GeoCoordinate(*lat, *lon);
}

bool XMPPvCardTemp::isLocationEqualTo(const GeoCoordinate &location) const
{
    // Compared as text because GEO keeps six decimals: a given 31.2304161 matches a stored
    // 31.230416, where comparing the doubles would tell them apart.
    const std::optional<GeoCoordinate> stored = this->location();
    return stored && degreesText(stored->latitude) == degreesText(location.latitude)
           && degreesText(stored->longitude) == degreesText(location.longitude);
}

QDateTime XMPPvCardTemp::locationStamp() const
{
    const QString text = textOf(child("GEO"), "TS");
    if (text.isEmpty())
        return {};
    const QDateTime stamp = QDateTime::fromString(text, kStampFormat);
    return stamp.isValid() ? stamp : QDateTime();
}
