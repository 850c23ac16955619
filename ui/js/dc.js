// The template runtime. It builds a page from <template id="dc"> at every change of state, and brings <x-dc>
// to it, keeping each node that stays of the same kind: the engine then lays out and paints only what changed,
// and has that much less to free.
//
//   {{a.b}}                          a hole: the value itself when it stands alone, else part of a text
//   <sc-if value="{{flag}}">         its children, when the value is truthy
//   <sc-for list="{{rows}}" as="r">  its children once for each element, with `r` and `rIndex` bound
//   onclick="{{handler}}"            a listener
//   css="width: {{n}}px"             inline style; the content security policy forbids the style attribute
//   data-reset                       this field takes the template's value, whatever was typed into it
//
// No value is ever parsed as HTML, so a memo or a node's message cannot become markup.
(function () {
  "use strict";

  const HOLE = /\{\{([^}]*)\}\}/g;
  const LONE_HOLE = /^\s*\{\{([^}]*)\}\}\s*$/;
  const LITERALS = new Map([
    ["true", true],
    ["false", false],
    ["null", null],
  ]);
  const FIELD_TAGS = "input, textarea";
  const FIELDS = "input[id], textarea[id]";
  const SCROLLERS = ".stage, .card, .card-wide, .side, .scroll";

  function lookUp(path, scope) {
    const trimmed = path.trim();
    if (LITERALS.has(trimmed)) return LITERALS.get(trimmed);
    return trimmed.split(".").reduce((value, name) => (value == null ? value : value[name]), scope);
  }

  function fill(text, scope) {
    const lone = LONE_HOLE.exec(text);
    return lone ? lookUp(lone[1], scope) : text.replace(HOLE, (_, path) => lookUp(path, scope) ?? "");
  }

  /** The one listener of each element: it calls the handler of the last render that the element took. */
  function dispatch(event) {
    return this._dcOn?.[event.type]?.call(this, event);
  }

  function listen(element, type, handler) {
    (element._dcOn ??= {})[type] = handler;
    element.addEventListener(type, dispatch);
  }

  function applyAttribute(element, name, value) {
    if (/^on[a-z]/i.test(name)) {
      if (typeof value === "function") listen(element, name.slice(2).toLowerCase(), value);
    } else if (value == null || value === false) {
      return;
    } else if (name === "css") {
      element.style.cssText = value;
    } else if (name === "value" && element.matches(FIELD_TAGS)) {
      element.value = value;
      element._dcInit = element.value;
    } else if (name === "checked" && element.matches("input")) {
      element.checked = element._dcInitChecked = true;
    } else {
      element.setAttribute(name, value === true ? "" : value);
    }
  }

  function buildLoop(source, scope, target) {
    const list = fill(source.getAttribute("list") ?? "", scope);
    if (!Array.isArray(list)) return;
    const name = source.getAttribute("as") || "item";
    list.forEach((item, index) => {
      buildChildren(source, { __proto__: scope, [name]: item, [`${name}Index`]: index }, target);
    });
  }

  function buildElement(source, scope) {
    const element = document.createElementNS(source.namespaceURI, source.localName);
    for (const { name, value } of source.attributes) applyAttribute(element, name, fill(value, scope));
    buildChildren(source, scope, element);
    return element;
  }

  function buildChildren(source, scope, target) {
    for (const node of (source instanceof HTMLTemplateElement ? source.content : source).childNodes) {
      if (node.nodeType === Node.TEXT_NODE) {
        target.append(String(fill(node.data, scope) ?? ""));
      } else if (node.localName === "sc-for") {
        buildLoop(node, scope, target);
      } else if (node.localName === "sc-if") {
        if (fill(node.getAttribute("value") ?? "", scope)) buildChildren(node, scope, target);
      } else if (node.nodeType === Node.ELEMENT_NODE) {
        target.append(buildElement(node, scope));
      }
    }
  }

  // A field that was edited stays the user's even when it is edited back to its first text. Otherwise a
  // recipient typed back to an earlier one would turn into the template's at the next poll.
  const wasTyped = (field) =>
    field.type !== "checkbox" && (field._dcTyped || field.value !== (field._dcInit ?? ""));
  const wasToggled = (field) => field._dcToggled || Boolean(field.checked) !== Boolean(field._dcInitChecked);

  function noteField(field) {
    return {
      field,
      id: field.id,
      typed: wasTyped(field),
      toggled: wasToggled(field),
      value: field.value,
      checked: field.checked,
      focused: field === document.activeElement,
      selection: [field.selectionStart, field.selectionEnd, field.selectionDirection],
      scroll: [field.scrollLeft, field.scrollTop],
    };
  }

  /** For a field that the render built anew; one that it kept is as the user left it. */
  function restoreField(noted) {
    const field = document.getElementById(noted.id);
    if (!field || field === noted.field || field.hasAttribute("data-reset")) return;
    if (noted.toggled) Object.assign(field, { checked: noted.checked, _dcToggled: true });
    if (noted.typed) Object.assign(field, { value: noted.value, _dcTyped: true });
    if (noted.focused) {
      field.focus({ preventScroll: true });
      if (field.selectionStart !== null) field.setSelectionRange(...noted.selection);
    }
    field.scrollTo(...noted.scroll);
  }

  // Bringing the page to the one built

  /**
   * Whether `kept` can take on what `built` holds. An id, and the type of a field, mark another element. A
   * field that takes the template's value, or that has no id to keep what was typed into it by, is always
   * built anew.
   */
  function sameKind(kept, built) {
    if (kept.nodeType !== built.nodeType) return false;
    if (kept.nodeType !== Node.ELEMENT_NODE) return true;
    if (built.matches(FIELD_TAGS) && (!built.id || built.hasAttribute("data-reset"))) return false;
    return (
      kept.namespaceURI === built.namespaceURI &&
      kept.localName === built.localName &&
      kept.id === built.id &&
      kept.getAttribute("type") === built.getAttribute("type")
    );
  }

  function takeAttributes(kept, built) {
    for (const name of kept.getAttributeNames()) if (!built.hasAttribute(name)) kept.removeAttribute(name);
    for (const { name, value } of built.attributes) {
      // Through the style object: the content security policy forbids setting the attribute.
      if (name === "style") {
        if (kept.style.cssText !== built.style.cssText) kept.style.cssText = built.style.cssText;
      } else if (kept.getAttribute(name) !== value) {
        kept.setAttribute(name, value);
      }
    }
  }

  /** What the user typed or toggled stays, as restoreField keeps it in a field built anew. */
  function takeValue(kept, built) {
    if (wasTyped(kept)) kept._dcTyped = true;
    else if (kept.value !== built.value) kept.value = built.value;
    if (wasToggled(kept)) kept._dcToggled = true;
    else if (kept.checked !== built.checked) kept.checked = built.checked;
    kept._dcInit = built._dcInit;
    kept._dcInitChecked = built._dcInitChecked;
  }

  function take(kept, built) {
    if (kept.nodeType !== Node.ELEMENT_NODE) {
      if (kept.data !== built.data) kept.data = built.data;
      return;
    }
    takeAttributes(kept, built);
    if (kept.matches(FIELD_TAGS)) takeValue(kept, built);
    kept._dcOn = {};
    for (const [type, handler] of Object.entries(built._dcOn ?? {})) listen(kept, type, handler);
    takeChildren(kept, built);
  }

  function takeChildren(kept, built) {
    let old = kept.firstChild;
    for (let next = built.firstChild; next; ) {
      const following = next.nextSibling;
      if (!old) {
        kept.append(next);
      } else if (sameKind(old, next)) {
        take(old, next);
        old = old.nextSibling;
      } else {
        const stale = old;
        old = old.nextSibling;
        stale.replaceWith(next);
      }
      next = following;
    }
    while (old) {
      const stale = old;
      old = old.nextSibling;
      stale.remove();
    }
  }

  /** A scrolled area keeps its place for as long as its id, if it has one, stays the same. */
  function noteScrollers() {
    return Array.from(document.querySelectorAll(SCROLLERS), ({ id, scrollTop }) => ({ id, scrollTop }));
  }

  function restoreScrollers(noted) {
    document.querySelectorAll(SCROLLERS).forEach((area, index) => {
      if (noted[index]?.id === area.id) area.scrollTop = noted[index].scrollTop;
    });
  }

  /** The base of every page's logic. */
  class DCLogic {
    #host;

    constructor(props, host) {
      this.props = props ?? {};
      this.state = {};
      this.#host = host;
    }

    /** The values and handlers for the template's holes. */
    renderVals() {
      return {};
    }

    /** Runs once, after the first render. */
    mounted() {}

    /** Merges `patch`, or what `patch(state)` returns, into the state and renders before it returns. */
    setState(patch) {
      Object.assign(this.state, typeof patch === "function" ? patch(this.state) : patch);
      this.#host.render();
    }
  }

  function mountDC({ Component, props }) {
    const root = document.querySelector("x-dc");
    const template = document.getElementById("dc");
    if (!root || !template) return;

    const component = new Component(props, { render });
    render();
    component.mounted();

    function render() {
      const fields = Array.from(root.querySelectorAll(FIELDS), noteField);
      const scrollers = noteScrollers();
      const page = document.createDocumentFragment();
      buildChildren(template, component.renderVals() ?? {}, page);
      takeChildren(root, page);
      fields.forEach(restoreField);
      restoreScrollers(scrollers);
    }
  }

  Object.assign(window, { DCLogic, mountDC });
})();
