// The welcome page: a new wallet, or a restored one.
(function () {
  "use strict";

  class Component extends DCLogic {
    renderVals() {
      return {
        badge: BADGE,
        openSettings: () => go("settings.html?from=welcome"),
        create: () => go("create.html"),
        restore: () => go("restore.html"),
      };
    }
  }

  mountDC({ Component: Component });
})();
