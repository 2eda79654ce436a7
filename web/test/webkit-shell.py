#!/usr/bin/python3
# A bare browser on WebKitGTK (WebKit2 4.1) for the browser tests, started by
# WebKitWebDriver as its browser: each window is a web view and nothing
# else, so that a window of W x H pixels is a viewport of W x H CSS pixels
# (MiniBrowser keeps a toolbar and a least width).
#
#     WebKitWebDriver's capabilities: browserName "mulbo-webkit-shell",
#     webkitgtk:browserOptions { binary: <this file>, args: ["--automation"] }
#
# MULBO_SHELL_DIR names the test's folder that the shell shares with it:
#   preload.js   scripts run at the start of every document (the tests'
#                stubs), read again before each navigation;
#   print-N.pdf  the Nth print of a window, asked for by the test with
#                window.webkit.messageHandlers.mulboPrint.postMessage(N)
#                (under automation WebKit ignores window.print()), on A4
#                as a print with no dialog comes out; print-N.done follows
#                once the file is whole, holding an error if it failed.
#   data/        the website data (storage) of the shell's windows;
#   shell.pid    the shell's process id.
# What ends the shell, or a window's web process, is said on stderr, which
# the driver hands on to the tests.
import faulthandler
import os
import sys

import gi

gi.require_version('Gtk', '3.0')
gi.require_version('WebKit2', '4.1')
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402

NAME = 'mulbo-webkit-shell'
folder = os.environ.get('MULBO_SHELL_DIR') or GLib.get_tmp_dir()
preload_path = os.path.join(folder, 'preload.js')
# What sees every error of a document, run before the tests' own scripts.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'problem-recorder.js'), encoding='utf-8') as file:
    RECORDER = file.read()

windows = []


def load_preloads(manager):
    manager.remove_all_scripts()
    sources = [RECORDER]
    try:
        with open(preload_path, encoding='utf-8') as file:
            sources.append(file.read())
    except FileNotFoundError:
        pass
    for source in sources:
        manager.add_script(WebKit2.UserScript.new(
            source, WebKit2.UserContentInjectedFrames.TOP_FRAME,
            WebKit2.UserScriptInjectionTime.START, None, None))


def on_decide_policy(view, decision, kind):
    # The navigation's document is made after this, with the scripts as
    # they are now.
    if kind == WebKit2.PolicyDecisionType.NAVIGATION_ACTION:
        load_preloads(view.get_user_content_manager())
    return False


def print_view(view, number):
    operation = WebKit2.PrintOperation.new(view)
    target = os.path.join(folder, f'print-{number}.pdf')
    settings = Gtk.PrintSettings()
    settings.set(Gtk.PRINT_SETTINGS_OUTPUT_FILE_FORMAT, 'pdf')
    settings.set(Gtk.PRINT_SETTINGS_OUTPUT_URI, GLib.filename_to_uri(target, None))
    settings.set_printer('Print to File')
    operation.set_print_settings(settings)
    setup = Gtk.PageSetup()
    setup.set_paper_size(Gtk.PaperSize.new(Gtk.PAPER_NAME_A4))
    operation.set_page_setup(setup)
    done = target[:-len('.pdf')] + '.done'
    operation.connect('finished', lambda _op: open(done, 'w').close())
    operation.connect('failed', lambda _op, error: open(done, 'w').write(str(error)))
    operation.print_()


def new_view(context):
    manager = WebKit2.UserContentManager()
    load_preloads(manager)
    view = WebKit2.WebView(web_context=context, user_content_manager=manager, is_controlled_by_automation=True)
    settings = view.get_settings()
    settings.set_enable_developer_extras(True)
    settings.set_javascript_can_open_windows_automatically(True)
    settings.set_enable_write_console_messages_to_stdout(True)
    view.connect('decide-policy', on_decide_policy)
    manager.connect('script-message-received::mulboPrint',
                    lambda _manager, message: print_view(view, message.get_js_value().to_int32()))
    manager.register_script_message_handler('mulboPrint')
    view.connect('close', lambda v: close_view(v))
    view.connect('web-process-terminated', on_web_process_terminated)
    window = Gtk.Window()
    window.set_decorated(False)
    window.set_default_size(1024, 768)
    window.add(view)
    window.show_all()
    windows.append(window)
    return view


def close_view(view):
    window = view.get_toplevel()
    if window in windows:
        windows.remove(window)
    window.destroy()
    if not windows:
        print(f'{NAME}: its last window is closed: it ends', file=sys.stderr, flush=True)
        Gtk.main_quit()


def on_web_process_terminated(view, reason):
    print(f'{NAME}: the web process of {view.get_uri()} ended: {reason.value_nick}', file=sys.stderr, flush=True)


def main():
    # A crash says where it was.
    faulthandler.enable()
    # Pages are painted by the CPU, in every web process this shell starts.
    # Painted through GL, on the machines' software GL (Mesa's llvmpipe under
    # Xvfb), a painting thread of the web process now and then faults inside
    # that GL (dmesg: "SkiaGPUWorker ... in swrast_dri.so"); once, that made
    # the driver fail a click and the script after it with no cause given,
    # in a page that then went on. What is laid out and shown is the same.
    os.environ['WEBKIT_SKIA_ENABLE_CPU_RENDERING'] = '1'
    with open(os.path.join(folder, 'shell.pid'), 'w', encoding='utf-8') as file:
        file.write(str(os.getpid()))
    data = os.path.join(folder, 'data')
    manager = WebKit2.WebsiteDataManager(base_data_directory=data, base_cache_directory=os.path.join(data, 'cache'))
    context = WebKit2.WebContext(website_data_manager=manager)
    context.set_automation_allowed('--automation' in sys.argv)

    def on_automation(_context, session):
        info = WebKit2.ApplicationInfo()
        info.set_name(NAME)
        info.set_version(1, 0, 0)
        session.set_application_info(info)
        session.connect('create-web-view', lambda _session: new_view(context))

    context.connect('automation-started', on_automation)
    if '--automation' not in sys.argv:
        view = new_view(context)
        view.load_uri(sys.argv[-1] if len(sys.argv) > 1 else 'about:blank')
    Gtk.main()


main()
