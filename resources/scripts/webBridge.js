// The app's bridge for its hosted pages: a page shares a picture of itself with
// window.velmorBridge.shareView(); the app answers the navigation to kvdfunction://shareView.
(function () {
    if (window.velmorBridge)
        return;
    window.velmorBridge = {
        shareView: function () {
            window.location.href = 'kvdfunction://shareView';
        }
    };
})();
