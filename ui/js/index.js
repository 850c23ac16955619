// The start page: goes on to the page that fits the state of the application.
(function () {
  "use strict";

  function pageFor({ hasWallet, unlocked, needsBackup }) {
    if (!hasWallet) return "welcome.html";
    if (!unlocked) return "unlock.html";
    return needsBackup ? "seed.html" : "wallet.html";
  }

  async function route() {
    try {
      const state = await api("app_state");
      setNetwork(state.network);
      go(pageFor(state));
    } catch (error) {
      document.getElementById("msg").textContent = error.message;
    }
  }

  route();
})();
