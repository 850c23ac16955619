// Fields that hold a passphrase, a recovery phrase or a key are read once, and blanked when the page is left.
(function () {
  "use strict";

  function takeField(id) {
    const field = document.getElementById(id);
    if (!field) return "";
    const text = field.value;
    field.value = "";
    return text;
  }

  function wipeFields() {
    for (const field of document.querySelectorAll("input[type=password], textarea")) field.value = "";
  }

  addEventListener("pagehide", wipeFields);
  Object.assign(window, { takeField, wipeFields });
})();
