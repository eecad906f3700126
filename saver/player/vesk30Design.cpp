// The stored design of TveskForm: every component in declared order, each
// with the properties its design stores. Read by the form's constructor,
// while the form is loading; the components' Loaded (the screen-saver
// component's mode choice among them) runs after the last one.

#include "saver/player/vesk30Unit.h"

#include "saver/config/PanelPictures.h"

namespace {

// The check boxes at the panel's left blend with the gradient's start,
// those further right with a lighter green.
constexpr TColor kLeftCheckColor = clMoneyGreen;
constexpr TColor kRightCheckColor = TColor(13822162);  // red 210, green 232, blue 210

const char* const kSongTi = "宋体";

// Used for the form and its panels, so that their child controls share one font name, with the
// height and colour chosen per call.
void DesignFont(TControl* Control, int Height, TColor Color) {
    Control->Font()->SetName(kSongTi);
    Control->Font()->SetHeight(Height);
    Control->Font()->SetColor(Color);
}

// Every check box gets a fixed height of 17; name, parent, bounds, tab order, caption, colour and
// state all come from the arguments.
TCheckBox* CheckBoxAt(TComponent* Owner, TWinControl* Parent, const char* Name, int Left, int Top, int Width,
                      int TabOrder, const std::string& Caption, TColor Color, bool Checked) {
    auto* box = Create<TCheckBox>(Owner);
    box->SetName(Name);
    box->SetParent(Parent);
    box->SetBounds(Left, Top, Width, 17);
    box->SetTabOrder(TabOrder);
    box->SetCaption(Caption);
    box->SetColor(Color);
    box->SetChecked(Checked);
    return box;
}

// Every speed button is flat; a caption may be empty when a glyph is set afterwards.
TSpeedButton* ButtonAt(TComponent* Owner, TWinControl* Parent, const char* Name, int Left, int Top, int Width,
                       int Height, const std::string& Caption) {
    auto* button = Create<TSpeedButton>(Owner);
    button->SetName(Name);
    button->SetParent(Parent);
    button->SetBounds(Left, Top, Width, Height);
    button->SetFlat(true);
    button->SetCaption(Caption);
    return button;
}

// Labels get a fixed height of 12 and are transparent, so the gradient of the panel behind them
// shows through.
TLabel* LabelAt(TComponent* Owner, TWinControl* Parent, const char* Name, int Left, int Top, int Width,
                const std::string& Caption) {
    auto* label = Create<TLabel>(Owner);
    label->SetName(Name);
    label->SetParent(Parent);
    label->SetBounds(Left, Top, Width, 12);
    label->SetTransparent(true);
    label->SetCaption(Caption);
    return label;
}

}  // namespace

void TveskForm::ReadDesign() {
    SetName("veskForm");
    SetBounds(192, 107, 497, 444);
    SetCaption("Lumora3.3 配置");
    SetColor(clGreen);
    DesignFont(this, 12, clWindowText);
    // With key preview on, the form's OnKeyPress sees keys before the focused control does.
    SetKeyPreview(true);
    SetScaled(false);

    ScreenSaver1 = Create<TScreenSaver>(this);
    ScreenSaver1->SetName("ScreenSaver1");
    // The mode stored here is the design's; the component's Loaded, run after the last component,
    // may choose another.
    ScreenSaver1->Setmode(mRun);
    ScreenSaver1->SetConfigurationBoxStyle(cbsPanel);
    ScreenSaver1->SetConfigurationBoxMessage("abc");

    // The configuration panel is hidden at design time and is given to ScreenSaver1 at the end of
    // this block, once the panel exists.
    Panel2 = Create<TGPanel>(this);
    Panel2->SetName("Panel2");
    Panel2->SetParent(this);
    Panel2->SetBounds(0, 0, 489, 417);
    Panel2->SetCaption("");
    Panel2->SetBevelInner(bvLowered);
    Panel2->SetColor(clWhite);
    DesignFont(Panel2, 12, clWindowText);
    Panel2->SetShowHint(true);
    Panel2->SetBackGroundEffect(bdLeft);
    // The gradient runs from the left in clMoneyGreen, the same colour as kLeftCheckColor, so the
    // left check boxes blend with it.
    Panel2->SetColorStart(clMoneyGreen);
    Panel2->SetColorEnd(clCream);
    Panel2->SetVisible(false);
    ScreenSaver1->SetConfigurationBoxPanel(Panel2);

    // The run panel covers the same 489 x 417 area as the configuration panel; its black colour is
    // what TShockwaveFlash::Paint fills around the stage, since that fill takes the parent's
    // colour.
    Panel3 = Create<TPanel>(this);
    Panel3->SetName("Panel3");
    Panel3->SetParent(this);
    Panel3->SetBounds(0, 0, 489, 417);
    Panel3->SetCaption("");
    Panel3->SetBevelOuter(bvNone);
    Panel3->SetColor(clBlack);
    DesignFont(Panel3, 48, clRed);

    Flash1 = Create<TShockwaveFlash>(this);
    Flash1->SetName("Flash1");
    Flash1->SetParent(Panel3);
    // The player's 393 pixels plus the 24-pixel clock strip at top 393 make up the panel's 417.
    Flash1->SetBounds(0, 0, 489, 393);
    Flash1->SetScaleMode("ShowAll");
    Flash1->SetQuality("High");
    Flash1->SetPlaying(true);
    // TShockwaveFlash only stores the window mode; its painting does not read it.
    Flash1->SetWMode("Transparent");
    Flash1->SetMenu(false);

    Timer1 = Create<TTimer>(this);
    Timer1->SetName("Timer1");
    // Timer1 starts disabled at 500 ms, and nothing here enables it.
    Timer1->SetEnabled(false);
    Timer1->SetInterval(500);
    // Each event is bound through a lambda capturing this, so the handler runs as a member of this
    // form.
    Timer1->OnTimer = [this](TObject* Sender) { Timer1Timer(Sender); };

    SpeedButton1 = ButtonAt(this, Panel2, "SpeedButton1", 388, 16, 75, 25, "确定");
    SpeedButton1->OnClick = [this](TObject* Sender) { SpeedButton1Click(Sender); };
    SpeedButton2 = ButtonAt(this, Panel2, "SpeedButton2", 388, 50, 75, 25, "取消");
    SpeedButton2->OnClick = [this](TObject* Sender) { SpeedButton2Click(Sender); };

    od1 = Create<TOpenDialog>(this);
    od1->SetName("od1");
    od1->SetDefaultExt("swf");
    od1->SetFilter("flash文件|*.swf");
    od1->SetOptions(TOpenOptions{ofHideReadOnly, ofPathMustExist, ofFileMustExist, ofEnableSizing});

    timelabel = Create<TPanel>(this);
    timelabel->SetName("timelabel");
    timelabel->SetParent(Panel3);
    timelabel->SetBounds(0, 393, 489, 24);
    // Bottom alignment keeps the clock strip along the panel's bottom edge when the panel is
    // resized; its text is right-justified.
    timelabel->SetAlign(alBottom);
    timelabel->SetCaption("");
    timelabel->SetAlignment(taRightJustify);
    timelabel->SetBevelOuter(bvNone);
    timelabel->SetColor(clBlack);
    DesignFont(timelabel, 12, clWhite);
    timelabel->SetEnabled(false);

    Label3 = LabelAt(this, Panel2, "Label3", 13, 13, 114, "要播放的flash文件：");

    sp5 = ButtonAt(this, Panel2, "sp5", 137, 6, 24, 24, "");
    sp5->SetHint("浏览本地flash文件...");
    {
        TBitmap glyph;
        DrawOpenFolderGlyph(glyph);
        sp5->SetGlyph(glyph);
    }
    sp5->OnClick = [this](TObject* Sender) { sp5Click(Sender); };

    Edit1 = Create<TEdit>(this);
    Edit1->SetName("Edit1");
    Edit1->SetParent(Panel2);
    Edit1->SetBounds(17, 37, 320, 20);
    Edit1->SetTabOrder(0);
    // Read-only, so the user cannot type into it; only code sets its text.
    Edit1->SetReadOnly(true);
    Edit1->SetText("");

    // Tab orders run 0 to 10 through Edit1, the check boxes, ListBox1, flash2 and SpinEdit2 in the
    // order the panel is laid out.
    CheckBox3 = CheckBoxAt(this, Panel2, "CheckBox3", 17, 71, 224, 1, "播放文件所在目录下的全部flash文件",
                           kLeftCheckColor, false);
    CheckBox3->SetHint("播放打开文件所在目录下的所有flash文件");
    CheckBox3->OnClick = [this](TObject* Sender) { CheckBox3Click(Sender); };

    CheckBox1 = CheckBoxAt(this, Panel2, "CheckBox1", 18, 95, 115, 2, "自动跳过停顿", kLeftCheckColor, true);
    CheckBox1->SetHint("如果flash中间需要人工交互时请在此选上打勾以便跳过去继续播放");

    ListBox1 = Create<TListBox>(this);
    ListBox1->SetName("ListBox1");
    ListBox1->SetParent(Panel2);
    ListBox1->SetBounds(18, 192, 130, 164);
    ListBox1->SetTabOrder(3);
    ListBox1->SetBorderStyle(bsNone);
    ListBox1->SetItemHeight(12);
    // Sorted, so its items are kept in alphabetical order whatever order they are added in.
    ListBox1->SetSorted(true);
    ListBox1->OnClick = [this](TObject* Sender) { ListBox1Click(Sender); };

    Image1 = Create<TImage>(this);
    Image1->SetName("Image1");
    Image1->SetParent(Panel2);
    Image1->SetBounds(156, 190, 184, 164);
    Image1->SetAutoSize(true);
    Image1->SetTransparent(true);
    {
        TBitmap monitor;
        DrawMonitorPicture(monitor);
        Image1->Picture()->Assign(monitor);
    }

    flash2 = Create<TShockwaveFlash>(this);
    flash2->SetName("flash2");
    flash2->SetParent(Panel2);
    // The preview player lies inside Image1's picture: 171..324 by 207..319 within 156..340 by
    // 190..354.
    flash2->SetBounds(171, 207, 153, 112);
    flash2->SetTabOrder(4);
    flash2->SetScaleMode("ShowAll");
    flash2->SetQuality("High");
    flash2->SetPlaying(true);
    flash2->SetWMode("Window");
    flash2->SetMenu(true);
    // Unlike Flash1, the preview sets Loop explicitly; SetLoop also passes it on to the engine.
    flash2->SetLoop(true);

    Label4 = LabelAt(this, Panel2, "Label4", 21, 366, 336, "欢迎使用Lumora屏幕保护程序，点此访问我们的主页");
    Label4->Font()->SetColor(clNavy);
    Label4->OnClick = [this](TObject* Sender) { Label4Click(Sender); };

    CheckBox2 = CheckBoxAt(this, Panel2, "CheckBox2", 18, 119, 115, 5, "显示系统时间", kLeftCheckColor, true);
    // CheckBox6, SpinEdit2 and Label2 form one row near top 95, in the lighter green used further
    // right.
    CheckBox6 = CheckBoxAt(this, Panel2, "CheckBox6", 138, 96, 96, 6, "强制电脑关机", kRightCheckColor, false);

    SpinEdit2 = Create<TSpinEdit>(this);
    SpinEdit2->SetName("SpinEdit2");
    SpinEdit2->SetParent(Panel2);
    SpinEdit2->SetBounds(242, 95, 44, 21);
    SpinEdit2->SetTabOrder(7);
    SpinEdit2->SetMaxLength(4);
    // The spin edit accepts 5 to 1440 and starts at 30; a maximum length of 4 is enough for 1440.
    SpinEdit2->SetMinValue(5);
    SpinEdit2->SetMaxValue(1440);
    SpinEdit2->SetValue(30);

    Label2 = LabelAt(this, Panel2, "Label2", 290, 99, 36, "分钟后");

    CheckBox8 = CheckBoxAt(this, Panel2, "CheckBox8", 137, 120, 106, 8, "鼠标移动不退出", kRightCheckColor, true);

    Timer4 = Create<TTimer>(this);
    Timer4->SetName("Timer4");
    // Timer4 is the only timer here left enabled, firing every 1000 ms.
    Timer4->SetInterval(1000);
    Timer4->OnTimer = [this](TObject* Sender) { Timer4Timer(Sender); };

    Timer2 = Create<TTimer>(this);
    Timer2->SetName("Timer2");
    // Timer2 starts disabled, and no interval is set for it here.
    Timer2->SetEnabled(false);
    Timer2->OnTimer = [this](TObject* Sender) { Timer2Timer(Sender); };

    CheckBox4 = CheckBoxAt(this, Panel2, "CheckBox4", 18, 144, 175, 9, "鼠标点击不退出,显示光标", kLeftCheckColor,
                           false);
    CheckBox4->SetHint("可以按Alt+F4退出屏保");
    CheckBox4->OnClick = [this](TObject* Sender) { CheckBox4Click(Sender); };

    CheckBox5 = CheckBoxAt(this, Panel2, "CheckBox5", 18, 166, 175, 10, "键盘输入不退出,Alt+F4退出",
                           kLeftCheckColor, false);
    CheckBox5->SetHint("可以按Alt+F4退出屏保");
    // CheckBox5 shares CheckBox4's click handler, so both boxes are handled by the same code.
    CheckBox5->OnClick = [this](TObject* Sender) { CheckBox4Click(Sender); };

    SpeedButton4 = ButtonAt(this, Panel2, "SpeedButton4", 388, 120, 75, 25, "帮助");
    SpeedButton4->OnClick = [this](TObject* Sender) { SpeedButton4Click(Sender); };

    // The form's events, once every component they reach exists.
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnResize = [this](TObject* Sender) { FormResize(Sender); };
    OnKeyPress = [this](TObject* Sender, char16_t& Key) { FormKeyPress(Sender, Key); };
    OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
}
