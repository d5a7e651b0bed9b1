class Plugin {
  static createUI() { while (true) {} }
  static reflow() { Plugin.reflow() }
}
