# The browser's side of fitting in (included by desktop/CMakeLists.txt for a WebAssembly build):
# the program's end leaves a German page, a closed window hands the focus back, saves are
# downloads, copies go to the browser's clipboard, and what a desktop would supply comes along as
# resources: the layout's font (Liberation Sans, SIL Open Font License, from fonts-liberation2)
# and Qt's German texts (qtbase_de.qm, from qt6-translations-l10n), found through the qt.conf that
# Qt reads from the resources.
target_sources(KreisbahnenDesktop PRIVATE
    web/BundledFonts_web.cpp
    web/ProgramEnd_web.cpp
    web/DocumentSave_web.cpp
    web/ModalBox_web.cpp
    web/FocusReturn_web.cpp
    web/TextDrags_web.cpp
)
set(web_fonts /usr/share/fonts/truetype/liberation2)
set(web_translations /usr/share/qt6/translations)
foreach(file ${web_fonts}/LiberationSans-Regular.ttf ${web_fonts}/LiberationSans-Bold.ttf
        ${web_translations}/qtbase_de.qm)
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "The browser build bundles ${file}: install fonts-liberation2 and qt6-translations-l10n")
    endif()
endforeach()
set_source_files_properties(${web_fonts}/LiberationSans-Regular.ttf PROPERTIES QT_RESOURCE_ALIAS fonts/LiberationSans-Regular.ttf)
set_source_files_properties(${web_fonts}/LiberationSans-Bold.ttf PROPERTIES QT_RESOURCE_ALIAS fonts/LiberationSans-Bold.ttf)
set_source_files_properties(${web_translations}/qtbase_de.qm PROPERTIES QT_RESOURCE_ALIAS translations/qtbase_de.qm)
set_source_files_properties(web/qt.conf PROPERTIES QT_RESOURCE_ALIAS qt/etc/qt.conf)
qt_add_resources(KreisbahnenDesktop web_files PREFIX /
    FILES ${web_fonts}/LiberationSans-Regular.ttf ${web_fonts}/LiberationSans-Bold.ttf
          ${web_translations}/qtbase_de.qm web/qt.conf)
