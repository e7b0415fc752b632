#pragma once

#include "PlatformTypes.h"
#include "Vehicle.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <memory>
#include <optional>

namespace gloox {
class Tag;
}

// A child element of a vCard seen through a handle: either its own element (made by a factory)
// or one inside a vCard (given by the vCard's readers), kept alive by the vCard's root.
class XmppvCardElement
{
public:
    bool isNull() const { return !m_tag; }
    gloox::Tag *tag() const { return m_tag; }
    QString xml() const;
    bool isSameElement(const XmppvCardElement &other) const { return m_tag && m_tag == other.m_tag; }

protected:
    XmppvCardElement() = default;
    XmppvCardElement(std::shared_ptr<gloox::Tag> root, gloox::Tag *tag)
        : m_root(std::move(root))
        , m_tag(tag)
    {
    }
    static std::shared_ptr<gloox::Tag> make(const char *name);
    // The text of a child, or a null string when absent.
    QString child(const char *name) const;
    // Sets a child's text (made when absent at the end); a null string removes the child.
    void setChild(const char *name, const QString &value);

    std::shared_ptr<gloox::Tag> m_root;
    gloox::Tag *m_tag = nullptr;
};

// An album photo: PHOTO with URL and THUMBNAIL.
class XMPPvCardPhoto : public XmppvCardElement
{
public:
    XMPPvCardPhoto() = default;
    static XMPPvCardPhoto newPhoto();
    static XMPPvCardPhoto newPhotoWith(const QString &url, const QString &thumbnail);
    // A copy of an element, seen as a photo (null unless it is a PHOTO element).
    static XMPPvCardPhoto vCardPhotoFromElement(const gloox::Tag &element);

    QString photoUrl() const { return child("URL"); }
    void setPhotoUrl(const QString &url) { setChild("URL", url); }
    QString thumbnailUrl() const { return child("THUMBNAIL"); }
    void setThumbnailUrl(const QString &url) { setChild("THUMBNAIL", url); }

private:
    friend class XMPPvCardTemp;
    using XmppvCardElement::XmppvCardElement;
};

// One of the user's vehicles: V with V_ID, B_ID, B_N, P_ID, P_N, IS_B, D_ID, LPNO, ID_N, L_P.
class XMPPvCardVehicle : public XmppvCardElement
{
public:
    XMPPvCardVehicle() = default;
    static XMPPvCardVehicle newVehicle();
    // The fields of the vehicle in the order V_ID, B_ID, B_N, P_ID, P_N, IS_B, LPNO, ID_N, L_P; an
    // empty field is left out, IS_B always written.
    static XMPPvCardVehicle newVehicleForm(const Vehicle &vehicle);
    static XMPPvCardVehicle vCardVehicleFromElement(const gloox::Tag &element);

    QString vehicleId() const { return child("V_ID"); }
    void setVehicleId(const QString &v) { setChild("V_ID", v); }
    QString brandId() const { return child("B_ID"); }
    void setBrandId(const QString &v) { setChild("B_ID", v); }
    QString brandName() const { return child("B_N"); }
    void setBrandName(const QString &v) { setChild("B_N", v); }
    QString productId() const { return child("P_ID"); }
    void setProductId(const QString &v) { setChild("P_ID", v); }
    QString productName() const { return child("P_N"); }
    void setProductName(const QString &v) { setChild("P_N", v); }
    // True only for the exact text "true".
    bool isBind() const { return child("IS_B") == QLatin1String("true"); }
    void setBind(bool bind) { setChild("IS_B", bind ? QStringLiteral("true") : QStringLiteral("false")); }
    QString deviceId() const { return child("D_ID"); }
    void setDeviceId(const QString &v) { setChild("D_ID", v); }
    QString lpno() const { return child("LPNO"); }
    void setLpno(const QString &v) { setChild("LPNO", v); }
    QString idName() const { return child("ID_N"); }
    void setIdName(const QString &v) { setChild("ID_N", v); }
    QString logoPath() const { return child("L_P"); }
    void setLogoPath(const QString &v) { setChild("L_P", v); }

private:
    friend class XMPPvCardTemp;
    using XmppvCardElement::XmppvCardElement;
};

// The extended vCard (vcard-temp): the standard NICKNAME and PHOTO plus the program's ALBUM,
// GENDER, SIGNATURE, VEHICLES, GEO (LAT, LON, TS) and SUBSCRIBEAUTH. Every element is kept, in the
// order of first writing: a setter changes an element in place or appends it at the end.
// A handle: copies share one element (copy() does not). Read defensively: an odd shape reads as
// absent. Main thread only.
class XMPPvCardTemp
{
public:
    static constexpr const char *kNamespace = "vcard-temp";

    XMPPvCardTemp() = default; // null
    // <vCard xmlns="vcard-temp"/>
    static XMPPvCardTemp vCardTemp();
    // From XML text (no DTD, no entities beyond the predefined ones); null unless a vCard element.
    static XMPPvCardTemp vCardTempFromXml(const QString &xml);
    // A copy of a parsed element; null unless a vCard element.
    static XMPPvCardTemp vCardTempFromElement(const gloox::Tag &element);
    // NICKNAME, GENDER 2, SIGNATURE, GEO (when a position is given), SUBSCRIBEAUTH 1.
    static XMPPvCardTemp newDefaultvCardTempWith(const QString &userName, const std::optional<GeoCoordinate> &location);
    static QString defaultSignature() { return QStringLiteral("懒人一般都是不写签名儿的"); }

    bool isNull() const { return !m_tag; }
    XMPPvCardTemp copy() const;
    gloox::Tag *tag() const { return m_tag.get(); }
    QString xml() const;
    // Its XML text is shorter than 35 characters.
    bool isEmpty() const;

    QString nickname() const;
    void setNickname(const QString &nickname);
    // The avatar PHOTO with TYPE and BINVAL (Base64); empty data leaves an empty BINVAL.
    void setPhoto(const QByteArray &data, const QString &type = QStringLiteral("image/jpeg"));
    QByteArray photo() const;

    // Album: nothing when ALBUM is absent.
    std::optional<QList<XMPPvCardPhoto>> album() const;
    // nullopt removes ALBUM; a list replaces its photos.
    void setAlbum(const std::optional<QList<XMPPvCardPhoto>> &photos);
    void addPhoto(const XMPPvCardPhoto &photo);
    void removePhoto(const XMPPvCardPhoto &photo);
    void clearAlbum();
    bool brinPhotoToFirstAtIndex(int index);

    // 1 male, 2 female; 0 when absent or not a number.
    int gender() const;
    QString genderDes() const;
    void setGender(int gender);
    QString signature() const;
    void setSignature(const QString &signature);

    std::optional<QList<XMPPvCardVehicle>> vehicles() const;
    void setVehicles(const std::optional<QList<XMPPvCardVehicle>> &vehicles);
    void addVehicle(const XMPPvCardVehicle &vehicle);
    void removeVehicle(const XMPPvCardVehicle &vehicle);
    void clearVehicles();
    bool brinVehicleToFirstAtIndex(int index);
    // The session's vehicles: the previous first vehicle stays first, the others follow in the
    // list's order; VEHICLES moves to the end.
    void setKvdaVehicles(const QList<VehiclePtr> &vehicles);
    bool isVehiclesEqualsToVehicles(const QList<VehiclePtr> &vehicles) const;

    // GEO: nullopt removes it; a position writes LAT, LON ("%.6f") and TS (now, local time) into
    // the children GEO has (all three when it is made).
    void setLocation(const std::optional<GeoCoordinate> &location);
    std::optional<GeoCoordinate> location() const;
    // Whether GEO holds `location` to the six decimals setLocation writes.
    bool isLocationEqualTo(const GeoCoordinate &location) const;
    QDateTime locationStamp() const;

    void setSubscribeAuth(bool on);
    bool subscribeAuth() const;

private:
    explicit XMPPvCardTemp(std::shared_ptr<gloox::Tag> tag)
        : m_tag(std::move(tag))
    {
    }
    gloox::Tag *child(const char *name) const;
    gloox::Tag *ensureChild(const char *name);
    QString childText(const char *name) const;
    void setChildText(const char *name, const QString &text);
    gloox::Tag *buildVehicles(const QList<VehiclePtr> &vehicles) const;

    std::shared_ptr<gloox::Tag> m_tag;
};
Q_DECLARE_METATYPE(XMPPvCardTemp)
