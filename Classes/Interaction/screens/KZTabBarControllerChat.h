#pragma once

#include "KZTabBarController.h"

#include <QString>

class Button;

// The public-vehicles page of the chat tab bar answers which face it shows.
class PublicVehiclesFace
{
public:
    virtual ~PublicVehiclesFace() = default;
    virtual bool isMapView() const = 0;
};

// What the chat area adds to every KZTabBarController: the navigation bar per page, the
// nearbySliderView notices and the chat login when the area comes on screen.
class KZTabBarControllerChat : public KZTabBarControllerAdditions
{
public:
    // "附近", "聊天", "车友", "个人" by index (empty past the end).
    static QString titleForIndex(int index);
    // Whether page 0 of `controller` shows its map.
    static bool pageShowsMap(KZTabBarController *controller);

    static Button *installListButton(KZTabBarController *controller);
    static Button *installMapButton(KZTabBarController *controller);
    static Button *installAddRosterButton(KZTabBarController *controller);
    // Page 0's right button as its face asks: the list button on the map, else the map button.
    static void installFaceButton(KZTabBarController *controller);

    static void addRoster(KZTabBarController *controller);
    static void listView(KZTabBarController *controller);
    static void mapView(KZTabBarController *controller);

    void viewDidLoad(KZTabBarController *controller) override;
    void viewWillAppear(KZTabBarController *controller, bool animated) override;
    void viewWillDisappear(KZTabBarController *controller, bool animated) override;
};
